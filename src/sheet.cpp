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

bool encode_sheet(const Uint8 *frames, const cut &c, std::vector<Uint8> &png)
{
    static std::vector<Uint8> rgba;
    const int columns = sheet_columns(), rows = sheet_rows();
    rgba.assign(size_t(c.w) * size_t(columns) * size_t(c.h) * size_t(rows) * 4, 0);
    cut_frames(frames, c, rgba.data());
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(c.w * columns);
    image.height = png_uint_32(c.h * rows);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    png.resize(size);
    const bool ok = png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    png.resize(ok ? size : 0);
    return ok;
}

void sheet_data(std::string &json, const sheet_layout &layout)
{
    const cut &c = layout.frame;
    const int nframes = shape().frames, columns = sheet_columns();
    char buf[512];
    json = "{\"frames\": [\n";
    for (int i = 0; i < nframes; i++) {
        snprintf(buf, sizeof buf,
                 "  {\"filename\": \"%d\", \"frame\": {\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d}, "
                 "\"rotated\": false, \"trimmed\": %s, "
                 "\"spriteSourceSize\": {\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d}, "
                 "\"sourceSize\": {\"w\": %d, \"h\": %d}, \"duration\": %u}%s\n",
                 i, i % columns * c.w, i / columns * c.h, c.w, c.h, layout.trimmed ? "true" : "false", c.x,
                 c.y, c.w, c.h, shape().w, shape().h, unsigned(tuned_animation().durations[size_t(i)]),
                 i + 1 < nframes ? "," : "");
        json += buf;
    }
    snprintf(buf, sizeof buf,
             "],\n\"meta\": {\"app\": \"tumblix\", \"version\": \"%s\", \"image\": ", TUMBLIX_VERSION);
    json += buf + json_string(layout.image);
    snprintf(buf, sizeof buf,
             ", \"format\": \"RGBA8888\", \"size\": {\"w\": %d, \"h\": %d}, \"scale\": \"1\",\n"
             "  \"frameTags\": [{\"name\": ", c.w * columns, c.h * sheet_rows());
    json += buf + json_string(layout.tag);
    snprintf(buf, sizeof buf, ", \"from\": 0, \"to\": %d, \"direction\": \"forward\"}]}\n}\n", nframes - 1);
    json += buf;
}
