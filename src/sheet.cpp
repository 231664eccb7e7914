// Sprite sheet: the frames side by side, each animation in rows of its own,
// in one RGBA PNG, magenta made transparent, and the data file engines read
// the frames' places, durations and animations (tags) from.
#include <csetjmp>
#include <cstdio>

#include <png.h>
#include <zlib.h>

#include "config.h"

void sheet_pixels(const Uint8 *rgb, Uint8 *rgba)
{
    const long pixels = long(all_frames()) * shape().w * shape().h;
    for (long k = 0; k < pixels; k++, rgb += 3, rgba += 4) {
        const bool key = rgb[0] == key_r && rgb[1] == key_g && rgb[2] == key_b;
        // fully transparent black, so no filtering engine shows a magenta fringe
        rgba[0] = key ? 0 : rgb[0];
        rgba[1] = key ? 0 : rgb[1];
        rgba[2] = key ? 0 : rgb[2];
        rgba[3] = key ? 0 : 255;
    }
}

static void append_png(png_structp png, png_bytep data, png_size_t size)
{
    auto *out = static_cast<std::vector<Uint8> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// A sheet shaped by the options, often many times the pixels of the plain
// one, scaled or mostly clear: every row filtered one way, Up, which makes a
// scaled sheet's repeated rows and a layer sheet's clear ones zeros, instead
// of all five filters tried on every row; and zlib told to look for runs
// alone, which those are, and which its usual search is slowest at.
static bool write_quick(const Uint8 *rgba, int w, int h, std::vector<Uint8> &out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    out.clear();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_png, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, sheet_png_level);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (int y = 0; y < h; y++)
        png_write_row(png, rgba + size_t(y) * size_t(w) * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The plain sheet as it has always been written: libpng's simplified writer.
static bool write_plain(const Uint8 *rgba, int w, int h, std::vector<Uint8> &out)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    out.resize(size);
    const bool ok = png_image_write_to_memory(&image, out.data(), &size, 0, rgba, 0, nullptr) != 0;
    png_image_free(&image);
    out.resize(ok ? size : 0);
    return ok;
}

bool encode_sheet(const Uint8 *frames, const sheet_grid &g, std::vector<Uint8> &png)
{
    static std::vector<Uint8> rgba;
    rgba.resize(size_t(g.w) * size_t(g.h) * 4);
    fill_sheet(g, frames, rgba.data());
    const bool shaped = g.scale > 1 || g.padding > 0 || g.extrude > 0 || layersheets;
    return shaped ? write_quick(rgba.data(), g.w, g.h, png) : write_plain(rgba.data(), g.w, g.h, png);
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

// Frame i among all, of an animation: named by that place.
static void frame_entry(std::string &json, const sheet_layout &layout, int anim, int frame, bool last)
{
    const sheet_grid &g = layout.grid;
    const cut &c = g.frame;
    const int k = g.scale, i = frames_before(anim) + frame;
    const cut cell = cell_rect(g, i);
    char buf[512];
    snprintf(buf, sizeof buf,
             "  {\"filename\": \"%d\", \"frame\": {\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d}, "
             "\"rotated\": false, \"trimmed\": %s, "
             "\"spriteSourceSize\": {\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d}, "
             "\"sourceSize\": {\"w\": %d, \"h\": %d}, \"duration\": %u}%s\n",
             i, cell.x, cell.y, cell.w, cell.h, layout.trimmed ? "true" : "false", c.x * k, c.y * k, cell.w,
             cell.h, shape().w * k, shape().h * k, unsigned(frame_duration(anim, frame)), last ? "" : ",");
    json += buf;
}

// One tag an animation, named by it; a figure's one unnamed animation by the layout's tag.
static void tag_entry(std::string &json, const sheet_layout &layout, int anim)
{
    const std::string &name = animation(anim).name;
    json += std::string(anim ? ",\n    " : "") + "{\"name\": " + json_string(name.empty() ? layout.tag : name);
    char buf[128];
    snprintf(buf, sizeof buf, ", \"from\": %d, \"to\": %d, \"direction\": \"forward\"}", frames_before(anim),
             frames_before(anim) + animation(anim).frames - 1);
    json += buf;
}

void sheet_data(std::string &json, const sheet_layout &layout)
{
    const sheet_grid &g = layout.grid;
    char buf[512];
    json = "{\"frames\": [\n";
    for (int a = 0; a < animation_count(); a++)
        for (int f = 0; f < animation(a).frames; f++)
            frame_entry(json, layout, a, f, a + 1 == animation_count() && f + 1 == animation(a).frames);
    snprintf(buf, sizeof buf,
             "],\n\"meta\": {\"app\": \"tumblix\", \"version\": \"%s\", \"image\": ", TUMBLIX_VERSION);
    json += buf + json_string(layout.image);
    snprintf(buf, sizeof buf,
             ", \"format\": \"RGBA8888\", \"size\": {\"w\": %d, \"h\": %d}, \"scale\": \"%d\",\n"
             "  \"frameTags\": [",
             g.w, g.h, g.scale);
    json += buf;
    for (int a = 0; a < animation_count(); a++)
        tag_entry(json, layout, a);
    json += "]" + layers_data(layout) + "}\n}\n";
}
