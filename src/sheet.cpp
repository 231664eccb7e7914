// Sprite sheet: the eight frames side by side in one RGBA PNG, magenta made
// transparent (or, with --alpha, the frames' own RGBA), and the data file
// engines read the frames' places from.
#include <cstdio>
#include <cstring>

#include <png.h>

#include "config.h"

constexpr int sheet_w = win_w * nframes;

// RGB frames, magenta made transparent, as RGBA frames.
bool encode_sheet(const Uint8 *frames, std::vector<Uint8> &png)
{
    static Uint8 rgba[nframes * win_w * win_h * 4];
    for (int p = 0; p < nframes * win_w * win_h; p++) {
        const Uint8 *c = frames + p * 3;
        Uint8 *q = rgba + p * 4;
        const bool key = c[0] == key_r && c[1] == key_g && c[2] == key_b;
        // fully transparent black, so no filtering engine shows a magenta fringe
        q[0] = key ? 0 : c[0];
        q[1] = key ? 0 : c[1];
        q[2] = key ? 0 : c[2];
        q[3] = key ? 0 : 255;
    }
    return encode_sheet_rgba(rgba, png);
}

bool encode_sheet_rgba(const Uint8 *frames, std::vector<Uint8> &png)
{
    static Uint8 rgba[sheet_w * win_h * 4];
    for (int i = 0; i < nframes; i++)
        for (int y = 0; y < win_h; y++)
            memcpy(rgba + (y * sheet_w + i * win_w) * 4, frames + (i * win_h + y) * win_w * 4,
                   win_w * 4);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = sheet_w;
    image.height = win_h;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    png.resize(size);
    const bool ok = png_image_write_to_memory(&image, png.data(), &size, 0, rgba, 0, nullptr) != 0;
    png_image_free(&image);
    png.resize(ok ? size : 0);
    return ok;
}

void sheet_data(std::string &json)
{
    char buf[512];
    json = "{\"frames\": [\n";
    for (int i = 0; i < nframes; i++) {
        snprintf(buf, sizeof buf,
                 "  {\"filename\": \"%d\", \"frame\": {\"x\": %d, \"y\": 0, \"w\": %d, \"h\": %d}, "
                 "\"rotated\": false, \"trimmed\": false, "
                 "\"spriteSourceSize\": {\"x\": 0, \"y\": 0, \"w\": %d, \"h\": %d}, "
                 "\"sourceSize\": {\"w\": %d, \"h\": %d}, \"duration\": %u}%s\n",
                 i, i * win_w, win_w, win_h, win_w, win_h, win_w, win_h, unsigned(frame_period),
                 i + 1 < nframes ? "," : "");
        json += buf;
    }
    snprintf(buf, sizeof buf,
             "],\n\"meta\": {\"app\": \"tumblix\", \"version\": \"%s\", \"image\": \"%s\", "
             "\"format\": \"RGBA8888\", \"size\": {\"w\": %d, \"h\": %d}, \"scale\": \"1\",\n"
             "  \"frameTags\": [{\"name\": \"loop\", \"from\": 0, \"to\": %d, \"direction\": \"forward\"}]}\n}\n",
             TUMBLIX_VERSION, sheet_file, win_w * nframes, win_h, nframes - 1);
    json += buf;
}
