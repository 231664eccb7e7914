// Bound: the size an image file's header declares, read before any pixel is
// decoded, so that a small file claiming a huge picture costs neither time
// nor memory.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <SDL/SDL_image.h>

#include "config.h"

static char refusal[96];

// What a size beyond the bound is refused with; null if w x h is within it.
const char *over_bound(long w, long h)
{
    if (w > image_side_max || h > image_side_max)
        snprintf(refusal, sizeof refusal, "%ld \u00d7 %ld pixels; a side at most %d", w, h,
                 image_side_max);
    else if (w * h > image_pixels_max)
        snprintf(refusal, sizeof refusal, "%ld \u00d7 %ld pixels; at most %ld (%d \u00d7 %d)", w,
                 h, image_pixels_max, image_square, image_square);
    else
        return nullptr;
    return refusal;
}

// A declared size; w and h stay -1 where the header says nothing. Sides of
// 0 or less are the reader's to refuse. colours is an XPM's count of colour
// lines, which its reader makes tables for before reading any of them;
// overrun marks a header whose own sizes would send the reader past its
// buffers.
struct declared {
    long w = -1, h = -1;
    long colours = -1;
    bool overrun = false;
    bool misread = false;  // a number SDL_image would read otherwise than it is written
};

static bool read_at(SDL_RWops *rw, long at, Uint8 *buf, int n)
{
    return SDL_RWseek(rw, at, RW_SEEK_SET) == at && SDL_RWread(rw, buf, 1, n) == n;
}

static long le16(const Uint8 *p)
{
    return p[0] | p[1] << 8;
}

static long be16(const Uint8 *p)
{
    return p[0] << 8 | p[1];
}

static long le32(const Uint8 *p)
{
    return long(p[0]) | long(p[1]) << 8 | long(p[2]) << 16 | long(p[3]) << 24;
}

static long be32(const Uint8 *p)
{
    return long(p[0]) << 24 | long(p[1]) << 16 | long(p[2]) << 8 | long(p[3]);
}

// Width then height, each of bytes bytes read by get, at a fixed place.
static declared sides_at(SDL_RWops *rw, long at, int bytes, long (*get)(const Uint8 *))
{
    Uint8 b[8];
    declared d;
    if (read_at(rw, at, b, 2 * bytes)) {
        d.w = get(b);
        d.h = get(b + bytes);
    }
    return d;
}

// PNG: the IHDR chunk, first in the file.
static declared png_size(SDL_RWops *rw)
{
    return sides_at(rw, 16, 4, be32);
}

// BMP: an OS/2 core header holds 16-bit sides, the others signed 32-bit ones,
// a negative height meaning rows from the top.
static declared bmp_size(SDL_RWops *rw)
{
    Uint8 b[12];
    declared d;
    if (!read_at(rw, 14, b, 12))
        return d;
    if (le32(b) == 12) {
        d.w = le16(b + 4);
        d.h = le16(b + 6);
    } else {
        d.w = Sint32(Uint32(le32(b + 4)));
        d.h = Sint32(Uint32(le32(b + 8)));
        d.w = d.w < 0 ? -d.w : d.w;
        d.h = d.h < 0 ? -d.h : d.h;
    }
    return d;
}

// GIF: the logical screen (the pictures in it are bounded where the GIF is
// walked for the reader's sake, in image.cpp).
static declared gif_size(SDL_RWops *rw)
{
    return sides_at(rw, 6, 2, le16);
}

static bool is_sof(Uint8 m)
{
    return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
}

// JPEG: the first start-of-frame marker, after the segments before it.
static declared jpeg_size(SDL_RWops *rw)
{
    declared d;
    long at = 2;
    Uint8 b[9];
    while (read_at(rw, at, b, 2)) {
        if (b[0] != 0xff)
            return d;
        if (b[1] == 0xff) {  // a fill byte
            at += 1;
            continue;
        }
        if (b[1] == 0x01 || (b[1] >= 0xd0 && b[1] <= 0xd8)) {  // markers without a length
            at += 2;
            continue;
        }
        if (b[1] == 0xd9 || b[1] == 0xda || !read_at(rw, at + 2, b + 2, 7))
            return d;  // the picture's data, or its end, before any frame
        if (is_sof(b[1])) {
            d.h = be16(b + 5);
            d.w = be16(b + 7);
            return d;
        }
        at += 2 + be16(b + 2);
    }
    return d;
}

// TGA: an 18-byte header.
static declared tga_size(SDL_RWops *rw)
{
    return sides_at(rw, 12, 2, le16);
}

// PCX: the window's corners, signed, as the reader takes them; a window
// turned inside out is the reader's to refuse. The reader decodes each row of
// an 8-bit picture (one plane of 256 colours, or three planes of 8 bits) into
// a buffer of the header's bytes per plane line, then takes the window's
// width of pixels out of it: a shorter line sends it reading past that
// buffer. Pictures of 1-bit planes it reads line by line as declared.
static declared pcx_size(SDL_RWops *rw)
{
    Uint8 b[68];
    declared d;
    if (!read_at(rw, 0, b, 12))
        return d;
    d.w = Sint16(Uint16(le16(b + 8))) - Sint16(Uint16(le16(b + 4))) + 1;
    d.h = Sint16(Uint16(le16(b + 10))) - Sint16(Uint16(le16(b + 6))) + 1;
    d.overrun = read_at(rw, 12, b + 12, sizeof b - 12) && b[3] == 8
                && (b[65] == 1 || b[65] == 3) && le16(b + 66) < d.w;
    return d;
}

// Numbers past what SDL_image's int holds it would misread (wrapped, or
// signed overflow): a header that holds one is refused.
constexpr long text_number_max = INT_MAX;
constexpr long misread = -2;  // a number SDL_image would read as something else

static bool is_blank(char c)
{
    return strchr(" \t\r\n\v\f", c) && c;
}

// Digits from c on, as far as they go: the number, or misread past an int.
// The byte after them is read too, as SDL_image reads it.
static long digits(SDL_RWops *rw, char c)
{
    long n = 0;
    do {
        n = n > text_number_max ? n : n * 10 + (c - '0');
    } while (SDL_RWread(rw, &c, 1, 1) == 1 && c >= '0' && c <= '9');
    return n > text_number_max ? misread : n;
}

// A number in a PNM header, as SDL_image's reader takes it: after blanks
// and comments from # to the line's end, the first byte is a digit whatever
// it is, so anything but a digit is misread; -1 if the file ends first.
static long pnm_number(SDL_RWops *rw)
{
    char c;
    do {
        if (SDL_RWread(rw, &c, 1, 1) != 1)
            return -1;
        while (c == '#')
            do {
                if (SDL_RWread(rw, &c, 1, 1) != 1)
                    return -1;
            } while (c != '\r' && c != '\n');
    } while (is_blank(c));
    return c >= '0' && c <= '9' ? digits(rw, c) : misread;
}

// PNM (P1 to P6): width and height after the magic, with comments.
static declared pnm_size(SDL_RWops *rw)
{
    declared d;
    if (SDL_RWseek(rw, 2, RW_SEEK_SET) == 2) {
        d.w = pnm_number(rw);
        d.h = d.w < 0 ? -1 : pnm_number(rw);
    }
    d.misread = d.w == misread || d.h == misread;
    return d;
}

// The next of the values line's numbers as scanf's %d reads it: blanks, a
// sign, then digits; -1 when there is none (the reader's to refuse), misread
// past an int. pos moves past it.
static long xpm_number(const std::string &line, size_t &pos)
{
    while (pos < line.size() && is_blank(line[pos]))
        pos++;
    const bool negative = pos < line.size() && line[pos] == '-';
    pos += pos < line.size() && (line[pos] == '-' || line[pos] == '+');
    if (pos >= line.size() || line[pos] < '0' || line[pos] > '9')
        return -1;
    long n = 0;
    for (; pos < line.size() && line[pos] >= '0' && line[pos] <= '9'; pos++)
        n = n > text_number_max ? n : n * 10 + (line[pos] - '0');
    return n > text_number_max ? misread : negative ? -n : n;
}

// Reads on past the next '"'; false if the file ends first.
static bool past_quote(SDL_RWops *rw)
{
    char c;
    while (SDL_RWread(rw, &c, 1, 1) == 1)
        if (c == '"')
            return true;
    return false;
}

// XPM, read on from the values line as SDL_image's reader reads it. It takes
// each colour line's first cpp characters as its key and reads the colour
// after them; then for each row the w * cpp characters and 3 more after the
// row's opening quote, wherever the row itself ends; with one character a
// pixel it looks each up in a table of the keys alone. A file that ends
// before, a colour line no longer than its key, or a pixel of no colour sends
// it past its buffers or through a null pointer.
static bool xpm_overrun(SDL_RWops *rw, long values, long w, long h, long colours, long cpp)
{
    const long size = SDL_RWseek(rw, 0, RW_SEEK_END);
    if (w <= 0 || h <= 0 || colours <= 0 || cpp <= 0)
        return false;  // the reader's to refuse
    if (w > size || cpp > size / w)
        return true;  // rows longer than the file
    const long row = w * cpp + 3;
    if (row > INT_MAX || h > size / row || SDL_RWseek(rw, values, RW_SEEK_SET) != values || !past_quote(rw))
        return true;
    bool key[256] = {};
    for (long k = 0; k < colours; k++) {
        Uint8 first = 0;
        long n = 0;
        if (!past_quote(rw))
            return true;
        for (char c; SDL_RWread(rw, &c, 1, 1) == 1 && c != '"'; n++)
            first = n ? first : Uint8(c);
        if (n <= cpp)
            return true;
        key[first] = true;
    }
    std::vector<Uint8> pixels(static_cast<size_t>(row));
    for (long y = 0; y < h; y++) {
        if (!past_quote(rw) || SDL_RWread(rw, pixels.data(), 1, int(row)) != int(row))
            return true;
        for (long x = 0; cpp == 1 && x < w; x++)
            if (!key[pixels[size_t(x)]])
                return true;
    }
    return false;
}

// XPM: the values line, the first string after the "/* XPM */" comment,
// read as the reader reads it: "%d %d %d %d" of the text between its quotes.
static declared xpm_size(SDL_RWops *rw)
{
    declared d;
    if (SDL_RWseek(rw, 9, RW_SEEK_SET) != 9 || !past_quote(rw))
        return d;
    const long values = SDL_RWtell(rw);
    std::string line;
    char c;
    while (SDL_RWread(rw, &c, 1, 1) == 1 && c != '"')
        if (line.size() < xpm_values_max)
            line += c;
    if (line.size() >= xpm_values_max) {
        d.misread = true;  // blanks enough to hide a number from this reading
        return d;
    }
    size_t pos = 0;
    long n[4];
    for (long &v : n)
        v = xpm_number(line, pos);
    if (std::count(n, n + 4, misread)) {
        d.misread = true;
        return d;
    }
    if (std::count(n, n + 4, -1))
        return d;  // fewer than four numbers: the reader refuses the file
    d.w = n[0];
    d.h = n[1];
    d.colours = n[2];
    d.overrun = xpm_overrun(rw, values, d.w, d.h, d.colours, n[3]);
    return d;
}

// IFF ILBM or PBM: the BMHD chunk, among the chunks of the FORM.
static declared lbm_size(SDL_RWops *rw)
{
    declared d;
    Uint8 b[12];
    for (long at = 12; read_at(rw, at, b, 12); at += 8 + ((be32(b + 4) + 1) & ~1L)) {
        if (memcmp(b, "BMHD", 4) == 0) {
            d.w = be16(b + 8);
            d.h = be16(b + 10);
            return d;
        }
        if (memcmp(b, "BODY", 4) == 0)
            return d;
    }
    return d;
}

// TIFF: the width and length tags of the first directory.
static declared tiff_size(SDL_RWops *rw)
{
    declared d;
    Uint8 b[12];
    if (!read_at(rw, 0, b, 8))
        return d;
    const bool le = b[0] == 'I';
    auto u16 = [le](const Uint8 *p) { return le ? le16(p) : be16(p); };
    auto u32 = [le](const Uint8 *p) { return le ? le32(p) : be32(p); };
    const long dir = u32(b + 4);
    if (!read_at(rw, dir, b, 2))
        return d;
    const long entries = u16(b);
    for (long k = 0; k < entries && read_at(rw, dir + 2 + 12 * k, b, 12); k++) {
        const long tag = u16(b), type = u16(b + 2);
        const long value = type == 3 ? u16(b + 8) : u32(b + 8);
        if (tag == 256)
            d.w = value;
        else if (tag == 257)
            d.h = value;
    }
    return d;
}

// The size the header declares, for the format SDL_image will read the file
// as: TGA by its name, the others by their signature, in SDL_image's order.
static declared declared_size(SDL_RWops *rw, const char *ext)
{
    if (ext && strcasecmp(ext, "tga") == 0)
        return tga_size(rw);
    struct reader {
        int (*is)(SDL_RWops *);
        declared (*size)(SDL_RWops *);
    };
    static const reader readers[] = {
        {IMG_isBMP, bmp_size}, {IMG_isGIF, gif_size}, {IMG_isJPG, jpeg_size},
        {IMG_isLBM, lbm_size}, {IMG_isPCX, pcx_size}, {IMG_isPNG, png_size},
        {IMG_isPNM, pnm_size}, {IMG_isTIF, tiff_size}, {IMG_isXPM, xpm_size},
    };
    for (const reader &r : readers)
        if (r.is(rw))
            return r.size(rw);
    return declared{};
}

// More colours than the most pixels a picture may have can only be a fault;
// SDL_image's XPM reader loops for ever sizing its colour table for more
// than 2^30 of them.
static const char *over_colour_bound(long colours)
{
    if (colours <= image_pixels_max)
        return nullptr;
    snprintf(refusal, sizeof refusal, "%ld colours; at most %ld", colours, image_pixels_max);
    return refusal;
}

const char *over_declared_bound(SDL_RWops *rw, const char *ext)
{
    const declared d = declared_size(rw, ext);
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    if (d.misread)
        return "damaged image";
    if (d.w <= 0 || d.h <= 0)
        return nullptr;
    const char *over = over_bound(d.w, d.h);
    if (!over)
        over = over_colour_bound(d.colours);
    return over ? over : d.overrun ? "damaged image" : nullptr;
}
