// Animated preview: the loop as a GIF, each frame with a palette of its own
// exact colours and magenta as the transparent one.
#include <algorithm>
#include <cstdio>

#include <gif_lib.h>

#include "config.h"

constexpr int gif_colours = 255;  // a palette's 256 entries less the transparent one
constexpr int gif_delay = int(frame_period / 10);  // in hundredths of a second

static int append(GifFileType *gif, const GifByteType *data, int len)
{
    auto *out = static_cast<std::vector<Uint8> *>(gif->UserData);
    out->insert(out->end(), data, data + len);
    return len;
}

static Uint32 packed(const Uint8 *p)
{
    return Uint32(p[0]) << 16 | Uint32(p[1]) << 8 | p[2];
}

// The frame's colours besides magenta, sorted, in colours; their count.
static int frame_colours(const Uint8 *frame, std::vector<Uint32> &colours)
{
    const Uint32 key = Uint32(key_r) << 16 | Uint32(key_g) << 8 | key_b;
    colours.clear();
    for (int k = 0; k < win_w * win_h; k++)
        if (packed(frame + 3 * k) != key)
            colours.push_back(packed(frame + 3 * k));
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return int(colours.size());
}

// One frame: its control block (delay, disposal, transparent index 0), a
// local palette of magenta and its colours, and its indices row by row.
static bool put_frame(GifFileType *gif, const Uint8 *frame, const std::vector<Uint32> &colours)
{
    int size = 2;
    while (size < int(colours.size()) + 1)
        size *= 2;
    ColorMapObject *map = GifMakeMapObject(size, nullptr);
    if (!map)
        return false;
    map->Colors[0] = {key_r, key_g, key_b};
    for (size_t c = 0; c < colours.size(); c++)
        map->Colors[c + 1] = {GifByteType(colours[c] >> 16), GifByteType(colours[c] >> 8),
                              GifByteType(colours[c])};
    GraphicsControlBlock gcb = {DISPOSE_BACKGROUND, false, gif_delay, 0};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, win_w, win_h, false, map) == GIF_OK;
    GifFreeMapObject(map);
    GifPixelType row[win_w];
    for (int y = 0; ok && y < win_h; y++) {
        for (int x = 0; x < win_w; x++) {
            const Uint32 c = packed(frame + 3 * (y * win_w + x));
            const auto at = std::lower_bound(colours.begin(), colours.end(), c);
            row[x] = at != colours.end() && *at == c ? GifPixelType(at - colours.begin() + 1) : 0;
        }
        ok = EGifPutLine(gif, row, win_w) == GIF_OK;
    }
    return ok;
}

// Loops forever: the NETSCAPE2.0 application extension with a count of 0.
static bool put_loop(GifFileType *gif)
{
    static const GifByteType app[] = "NETSCAPE2.0";
    static const GifByteType count[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
           && EGifPutExtensionBlock(gif, 11, app) == GIF_OK
           && EGifPutExtensionBlock(gif, 3, count) == GIF_OK
           && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool encode_preview(const Uint8 *frames, std::vector<Uint8> &gif, char *why, size_t whysize)
{
    gif.clear();
    std::vector<Uint32> colours[nframes];
    for (int i = 0; i < nframes; i++) {
        const int n = frame_colours(frames + i * win_w * win_h * 3, colours[i]);
        if (n > gif_colours) {
            snprintf(why, whysize, "frame %d has %d colours; a GIF holds %d", i, n, gif_colours);
            return false;
        }
    }
    int error = 0;
    GifFileType *out = EGifOpen(&gif, append, &error);
    if (!out) {
        snprintf(why, whysize, "%s", GifErrorString(error));
        return false;
    }
    EGifSetGifVersion(out, true);
    bool ok = EGifPutScreenDesc(out, win_w, win_h, 8, 0, nullptr) == GIF_OK && put_loop(out);
    for (int i = 0; ok && i < nframes; i++)
        ok = put_frame(out, frames + i * win_w * win_h * 3, colours[i]);
    if (!ok)
        error = out->Error;
    int closing = 0;
    if (EGifCloseFile(out, &closing) != GIF_OK && ok) {
        ok = false;
        error = closing;
    }
    if (!ok) {
        const char *text = GifErrorString(error);
        snprintf(why, whysize, "%s", text ? text : "the GIF could not be made");
    }
    return ok;
}
