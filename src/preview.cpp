// Animated preview: the loop as a GIF, each frame with a palette of its own
// colours, exact up to 255 and approximated beyond, and magenta as the
// transparent one.
#include <algorithm>
#include <cstdio>
#include <string>

#include <gif_lib.h>

#include "config.h"

constexpr int gif_colours = 255;  // a palette's 256 entries less the transparent one

static int gif_w, gif_h;  // of the preview's frames: the figure's, or --scale's

static int frame_pixels()
{
    return gif_w * gif_h;
}

// A frame's duration in the hundredths of a second a GIF counts, to the
// nearest, half up: 150 ms is 15, 25 ms is 3.
static int gif_delay(int anim, int frame)
{
    return (frame_duration(anim, frame) + 5) / 10;
}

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

constexpr Uint32 key = Uint32(key_r) << 16 | Uint32(key_g) << 8 | key_b;
static char note[128];  // which frames of the last preview were approximated

// The frame's colours besides magenta, sorted, in colours; their count.
static int frame_colours(const Uint8 *frame, std::vector<Uint32> &colours)
{
    colours.clear();
    for (int k = 0, n = frame_pixels(); k < n; k++)
        if (packed(frame + 3 * k) != key)
            colours.push_back(packed(frame + 3 * k));
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return int(colours.size());
}

// A frame as a GIF holds it: a palette whose entry 0 is magenta, the
// transparent one, and each pixel's index into it.
struct indexed {
    std::vector<GifColorType> palette;
    std::vector<GifByteType> index;
};

static GifColorType gif_colour(Uint32 c)
{
    return {GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)};
}

// A frame of at most 255 colours besides magenta, exactly.
static void exact_frame(const Uint8 *frame, const std::vector<Uint32> &colours, indexed &out)
{
    out.palette.assign(1, gif_colour(key));
    for (Uint32 c : colours)
        out.palette.push_back(gif_colour(c));
    out.index.resize(frame_pixels());
    for (int k = 0, n = frame_pixels(); k < n; k++) {
        const Uint32 c = packed(frame + 3 * k);
        const auto at = std::lower_bound(colours.begin(), colours.end(), c);
        out.index[k] = at != colours.end() && *at == c ? GifByteType(at - colours.begin() + 1) : 0;
    }
}

// Each palette entry the mean of the pixels the quantizer gave it, which
// undoes its rounding to 5 bits a channel; never magenta, which would read
// back as a hole.
static void refine_palette(const Uint8 *frame, indexed &out)
{
    std::array<std::array<long, 4>, 256> sums{};
    for (int k = 0, n = frame_pixels(); k < n; k++) {
        std::array<long, 4> &s = sums[out.index[k]];
        for (int c = 0; c < 3; c++)
            s[c] += frame[3 * k + c];
        s[3]++;
    }
    for (size_t i = 1; i < out.palette.size(); i++) {
        const std::array<long, 4> &s = sums[i];
        if (s[3] == 0)
            continue;
        const auto mean = [&s](int c) { return GifByteType((s[c] + s[3] / 2) / s[3]); };
        const GifColorType c = {mean(0), mean(1), mean(2)};
        const bool is_key = c.Red == key_r && c.Green == key_g && c.Blue == key_b;
        out.palette[i] = {c.Red, c.Green, GifByteType(is_key ? key_b - 1 : c.Blue)};
    }
}

// A frame of more colours, reduced to 255 by giflib's quantizer; magenta
// keeps index 0 and no other pixel gets it.
static bool approximate_frame(const Uint8 *frame, indexed &out)
{
    std::vector<GifByteType> r, g, b;
    for (int k = 0, n = frame_pixels(); k < n; k++)
        if (packed(frame + 3 * k) != key) {
            r.push_back(frame[3 * k]);
            g.push_back(frame[3 * k + 1]);
            b.push_back(frame[3 * k + 2]);
        }
    int size = gif_colours;
    GifColorType map[gif_colours];
    std::vector<GifByteType> q(r.size());
    if (GifQuantizeBuffer(unsigned(r.size()), 1, &size, r.data(), g.data(), b.data(), q.data(),
                          map) != GIF_OK)
        return false;
    size = std::clamp(size, 1, gif_colours);
    out.palette.assign(1, gif_colour(key));
    out.palette.insert(out.palette.end(), map, map + size);
    out.index.resize(frame_pixels());
    for (int k = 0, n = 0, pixels = frame_pixels(); k < pixels; k++)
        out.index[k] = packed(frame + 3 * k) == key ? 0 : GifByteType(std::min(int(q[n++]), size - 1) + 1);
    refine_palette(frame, out);
    return true;
}

// One frame: its control block (delay, disposal, transparent index 0), its
// local palette, padded to a power of two, and its indices row by row.
static bool put_frame(GifFileType *gif, const indexed &frame, int delay)
{
    int size = 2;
    while (size < int(frame.palette.size()))
        size *= 2;
    ColorMapObject *map = GifMakeMapObject(size, nullptr);
    if (!map)
        return false;
    std::copy(frame.palette.begin(), frame.palette.end(), map->Colors);
    GraphicsControlBlock gcb = {DISPOSE_BACKGROUND, false, delay, 0};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, gif_w, gif_h, false, map) == GIF_OK;
    GifFreeMapObject(map);
    std::vector<GifPixelType> row(static_cast<size_t>(gif_w));
    for (int y = 0; ok && y < gif_h; y++) {
        std::copy_n(&frame.index[size_t(y) * row.size()], row.size(), row.data());
        ok = EGifPutLine(gif, row.data(), gif_w) == GIF_OK;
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

const char *preview_note()
{
    return note;
}

// Names the frames approximated, if any.
static void note_frames(const std::vector<bool> &approximated)
{
    std::string names;
    for (size_t i = 0; i < approximated.size(); i++)
        if (approximated[i])
            names += " " + std::to_string(i);
    const bool one = std::count(approximated.begin(), approximated.end(), true) == 1;
    note[0] = '\0';
    if (!names.empty())
        snprintf(note, sizeof note, "%s%s %s more than %d colours; %s colours are approximated",
                 one ? "frame" : "frames", names.c_str(), one ? "has" : "have", gif_colours,
                 one ? "its" : "their");
}

bool encode_preview(const Uint8 *frames, int anim, int w, int h, std::vector<Uint8> &gif, char *why, size_t whysize)
{
    gif_w = w;
    gif_h = h;
    gif.clear();
    note[0] = '\0';
    const int nframes = animation(anim).frames;
    std::vector<indexed> indexed_frames(static_cast<size_t>(nframes));
    std::vector<bool> approximated(static_cast<size_t>(nframes));
    std::vector<Uint32> colours;
    for (int i = 0; i < nframes; i++) {
        const Uint8 *frame = frames + long(i) * frame_pixels() * 3;
        approximated[i] = frame_colours(frame, colours) > gif_colours;
        if (!approximated[i])
            exact_frame(frame, colours, indexed_frames[i]);
        else if (!approximate_frame(frame, indexed_frames[i])) {
            snprintf(why, whysize, "%s", GifErrorString(E_GIF_ERR_NOT_ENOUGH_MEM));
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
    bool ok = EGifPutScreenDesc(out, gif_w, gif_h, 8, 0, nullptr) == GIF_OK && put_loop(out);
    for (int i = 0; ok && i < nframes; i++)
        ok = put_frame(out, indexed_frames[i], gif_delay(anim, i));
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
    } else
        note_frames(approximated);
    return ok;
}
