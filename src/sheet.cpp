// Sprite sheet: the frames side by side, in rows when many, in one RGBA PNG, magenta made
// transparent, and the data file engines read the frames' places from.
#include <cstdio>

#include <png.h>

#include "config.h"

void sheet_pixels(const Uint8 *rgb, Uint8 *rgba)
{
    const long pixels = long(shape().frames) * shape().w * shape().h;
    for (long k = 0; k < pixels; k++, rgb += 3, rgba += 4) {
        const bool key = rgb[0] == key_r && rgb[1] == key_g && rgb[2] == key_b;
        // fully transparent black, so no filtering engine shows a magenta fringe
        rgba[0] = key ? 0 : rgb[0];
        rgba[1] = key ? 0 : rgb[1];
        rgba[2] = key ? 0 : rgb[2];
        rgba[3] = key ? 0 : 255;
    }
}

bool encode_sheet(const Uint8 *frames, const sheet_grid &g, std::vector<Uint8> &png)
{
    static std::vector<Uint8> rgba;
    rgba.resize(size_t(g.w) * size_t(g.h) * 4);
    fill_sheet(g, frames, rgba.data());
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(g.w);
    image.height = png_uint_32(g.h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    png.resize(size);
    const bool ok = png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    png.resize(ok ? size : 0);
    return ok;
}

// With --layers, the layer sheets in drawing order, as Aseprite lists its layers.
static std::string layers_data(const sheet_layout &layout)
{
    std::string json;
    for (size_t k = 0; k < layout.layers.size(); k++)
        json += std::string(k ? ",\n    " : ",\n  \"layers\": [\n    ") + "{\"name\": "
                + json_string(layout.layers[k].name) + ", \"opacity\": 255, \"blendMode\": \"normal\", \"image\": "
                + json_string(layout.layers[k].image) + "}";
    return json.empty() ? json : json + "]";
}

void sheet_data(std::string &json, const sheet_layout &layout)
{
    const sheet_grid &g = layout.grid;
    const cut &c = g.frame;
    const int nframes = shape().frames, k = g.scale;
    char buf[512];
    json = "{\"frames\": [\n";
    for (int i = 0; i < nframes; i++) {
        const cut cell = cell_rect(g, i);
        snprintf(buf, sizeof buf,
                 "  {\"filename\": \"%d\", \"frame\": {\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d}, "
                 "\"rotated\": false, \"trimmed\": %s, "
                 "\"spriteSourceSize\": {\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d}, "
                 "\"sourceSize\": {\"w\": %d, \"h\": %d}, \"duration\": %u}%s\n",
                 i, cell.x, cell.y, cell.w, cell.h, layout.trimmed ? "true" : "false", c.x * k, c.y * k,
                 cell.w, cell.h, shape().w * k, shape().h * k, unsigned(durations[size_t(i)]),
                 i + 1 < nframes ? "," : "");
        json += buf;
    }
    snprintf(buf, sizeof buf,
             "],\n\"meta\": {\"app\": \"tumblix\", \"version\": \"%s\", \"image\": ", TUMBLIX_VERSION);
    json += buf + json_string(layout.image);
    snprintf(buf, sizeof buf,
             ", \"format\": \"RGBA8888\", \"size\": {\"w\": %d, \"h\": %d}, \"scale\": \"%d\",\n"
             "  \"frameTags\": [{\"name\": ", g.w, g.h, k);
    json += buf + json_string(layout.tag);
    snprintf(buf, sizeof buf, ", \"from\": 0, \"to\": %d, \"direction\": \"forward\"}]", nframes - 1);
    json += buf + layers_data(layout) + "}\n}\n";
}
