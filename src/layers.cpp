// Layer sheets: with --layers, beside the sheet, one sheet for each part and
// one for the body, in the sheet's cells, each holding that part alone as it
// is placed in each frame; laid over each other in drawing order they give
// the sheet, so a game can dress or recolour a figure part by part.
#include "config.h"

std::vector<layer_entry> layer_sheets()
{
    std::vector<layer_entry> layers;
    const std::string stem = handname ? handname : layer_sheet_stem;
    for (const part_shape &p : shape().parts)
        layers.push_back({p.name, stem + "-" + p.name + ".png"});
    return layers;
}

bool encode_layer_sheet(int part, const sheet_grid &g, std::vector<Uint8> &png)
{
    static std::vector<Uint8> frames;
    const size_t pixels = size_t(shape().w) * size_t(shape().h);
    frames.resize(size_t(all_frames()) * pixels * 4);
    for (int a = 0, k = 0; a < animation_count(); a++)
        for (int i = 0; i < animation(a).frames; i++, k++)
            compose_part_rgba(&frames[size_t(k) * pixels * 4], a, i, part);
    return encode_sheet(frames.data(), g, png);
}
