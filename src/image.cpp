// Image loading: files read through SDL_image, guarded, converted to the
// format frames are composed in, and keyed.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include <SDL/SDL_image.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "config.h"

static const char *load_error_text = "";
static char load_warning_text[400];
// With --alpha, each keyed surface loaded and the art's own RGBA beside it.
static std::unordered_map<SDL_Surface *, SDL_Surface *> own_rgba;
// Keyed copies whose pixels are mapped here, and their mappings.
struct mapping {
    void *pixels;
    size_t size;
};
static std::unordered_map<SDL_Surface *, mapping> mapped;

const char *image_error()
{
    return load_error_text;
}

const char *image_warning()
{
    return load_warning_text;
}

// Below 24 bits the display would round every colour (magenta becomes 248, 0,
// 248 at 16), so frames are composed in full colour and only the window shows
// less.
static SDL_PixelFormat full_colour = {
    nullptr, 32, 4, 0, 0, 0, 8, 16, 8, 0, 0,
    0xff0000, 0x00ff00, 0x0000ff, 0, 0, 255,
};

// Without a window (--check) images are loaded in full colour too.
static const SDL_PixelFormat *frame_format()
{
    const SDL_Surface *screen = SDL_GetVideoSurface();
    if (!screen || screen->format->BitsPerPixel < 24)
        return &full_colour;
    return screen->format;
}

SDL_Surface *new_frame()
{
    if (!SDL_GetVideoSurface() && !exportonly)
        return nullptr;  // the window is gone (a resize that failed); --export has none
    const SDL_PixelFormat *f = frame_format();
    return SDL_CreateRGBSurface(SDL_SWSURFACE, shape().w, shape().h, f->BitsPerPixel,
                                f->Rmask, f->Gmask, f->Bmask, f->Amask);
}

static SDL_Surface *sdl_copy(SDL_Surface *image)
{
    return frame_format() == &full_colour ? SDL_ConvertSurface(image, &full_colour, SDL_SWSURFACE)
                                          : SDL_DisplayFormat(image);
}

// Whether an image of 24 or 32 bits with neither alpha nor key can be copied
// into the frames' format of 32 bits pixel by pixel, channels moved whole.
static bool plain_pair(const SDL_Surface *image, const SDL_PixelFormat *to)
{
    const SDL_PixelFormat *f = image->format;
    return !(image->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA)) && !f->Amask && !to->Amask
           && (byte_channels(f, 3) || byte_channels(f, 4)) && byte_channels(to, 4);
}

// SDL's converter reads each pixel through a general unpacking and packing,
// most of a load's time for a large figure; plain formats are copied here.
static void copy_pixels(const SDL_Surface *from, SDL_Surface *to)
{
    // Held in locals: the stores through bytes may alias the formats' fields.
    const SDL_PixelFormat *s = from->format, *d = to->format;
    const int bytes = s->BytesPerPixel;
    const int rs = s->Rshift, gs = s->Gshift, bs = s->Bshift;
    const int rd = d->Rshift, gd = d->Gshift, bd = d->Bshift;
    const int w = from->w;
    for (int y = 0; y < from->h; y++) {
        const Uint8 *p = static_cast<const Uint8 *>(from->pixels) + long(y) * from->pitch;
        Uint8 *q = static_cast<Uint8 *>(to->pixels) + long(y) * to->pitch;
        for (int x = 0; x < w; x++, p += bytes, q += 4) {
            Uint32 v;
            if (bytes == 4)
                memcpy(&v, p, 4);
            else
                v = SDL_BYTEORDER == SDL_BIG_ENDIAN ? Uint32(p[0] << 16 | p[1] << 8 | p[2])
                                                    : Uint32(p[2] << 16 | p[1] << 8 | p[0]);
            const Uint32 out =
                (v >> rs & 0xff) << rd | (v >> gs & 0xff) << gd | (v >> bs & 0xff) << bd;
            memcpy(q, &out, 4);
        }
    }
}

// A surface of 32 bits whose pages are all made at once: touched one by one,
// as a new surface's are, each page of fresh memory is a fault of its own, a
// third of a large figure's load (and sdl12-compat zero-fills each new
// surface besides, which the copy overwrites). An ordinary surface if the
// mapping can't be made.
static SDL_Surface *mapped_surface(int w, int h, const SDL_PixelFormat *to)
{
    const size_t size = size_t(w) * size_t(h) * 4;
    void *pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (pixels == MAP_FAILED)
        return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, to->Rmask, to->Gmask, to->Bmask, 0);
    SDL_Surface *s = SDL_CreateRGBSurfaceFrom(pixels, w, h, 32, w * 4, to->Rmask, to->Gmask,
                                              to->Bmask, 0);
    if (s)
        mapped[s] = {pixels, size};
    else
        munmap(pixels, size);
    return s;
}

// A surface freed by SDL_FreeSurface alone leaves its entry behind, and its
// address may come back as another surface's: only a surface that still
// holds the mapping's pixels, not its own, is unmapped.
static void free_mapped(SDL_Surface *s)
{
    const auto m = mapped.find(s);
    const bool ours = m != mapped.end() && s && (s->flags & SDL_PREALLOC) && s->pixels == m->second.pixels;
    const mapping was = ours ? m->second : mapping{nullptr, 0};
    if (m != mapped.end())
        mapped.erase(m);
    SDL_FreeSurface(s);
    if (ours)
        munmap(was.pixels, was.size);
}

static SDL_Surface *plain_copy(SDL_Surface *image, const SDL_PixelFormat *to)
{
    SDL_Surface *copy = mapped_surface(image->w, image->h, to);
    if (!copy || SDL_LockSurface(image) < 0) {
        free_mapped(copy);
        return nullptr;
    }
    copy_pixels(image, copy);
    SDL_UnlockSurface(image);
    return copy;
}

static bool same_format(const SDL_PixelFormat *a, const SDL_PixelFormat *b)
{
    return !a->palette && !b->palette && a->BitsPerPixel == b->BitsPerPixel
           && a->BytesPerPixel == b->BytesPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask
           && a->Bmask == b->Bmask && a->Amask == b->Amask && a->Rshift == b->Rshift
           && a->Gshift == b->Gshift && a->Bshift == b->Bshift && a->Rloss == b->Rloss
           && a->Gloss == b->Gloss && a->Bloss == b->Bloss && a->Aloss == b->Aloss;
}

// Whether SDL's own copy of a few pixels is the same, byte for byte and in
// its flags, as plain_copy's, asked once for each pair of formats: what SDL
// writes in the unused byte differs between SDL libraries.
static bool copies_alike(SDL_Surface *image, const SDL_PixelFormat *to)
{
    const SDL_PixelFormat *f = image->format;
    SDL_Surface *probe = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 1, f->BitsPerPixel, f->Rmask,
                                              f->Gmask, f->Bmask, 0);
    if (!probe)
        return false;
    static const Uint8 bytes[16] = {255, 0, 255, 0, 0, 0, 255, 255, 255, 0x12, 0x34, 0x56,
                                    0x80, 0x7f, 0x01, 0xfe};
    memcpy(probe->pixels, bytes, size_t(f->BytesPerPixel) * 4);
    SDL_Surface *theirs = sdl_copy(probe), *ours = plain_copy(probe, to);
    const bool alike = theirs && ours && ((theirs->flags ^ ours->flags) & ~SDL_PREALLOC) == 0
                       && theirs->pitch == ours->pitch && same_format(theirs->format, ours->format)
                       && memcmp(theirs->pixels, ours->pixels, 16) == 0;
    SDL_FreeSurface(theirs);
    free_mapped(ours);
    SDL_FreeSurface(probe);
    return alike;
}

// Whether plain_copy may stand for SDL's conversion of the image.
static bool copy_plainly(SDL_Surface *image, const SDL_PixelFormat *to)
{
    if (!plain_pair(image, to))
        return false;
    static Uint32 asked[8];
    static bool answer;
    const SDL_PixelFormat *f = image->format;
    const Uint32 pair[8] = {f->BytesPerPixel, f->Rmask, f->Gmask, f->Bmask,
                            to->BytesPerPixel, to->Rmask, to->Gmask, to->Bmask};
    if (memcmp(pair, asked, sizeof pair) != 0) {
        answer = copies_alike(image, to);
        memcpy(asked, pair, sizeof pair);
    }
    return answer;
}

SDL_Surface *keyed_copy(SDL_Surface *image)
{
    const SDL_PixelFormat *to = frame_format();
    SDL_Surface *copy = copy_plainly(image, to) ? plain_copy(image, to) : sdl_copy(image);
    if (copy)
        SDL_SetColorKey(copy, SDL_SRCCOLORKEY, SDL_MapRGB(copy->format, key_r, key_g, key_b));
    return copy;
}

// Skips GIF data sub-blocks up to the empty one that ends them; false when
// the file ends first.
static bool skip_blocks(SDL_RWops *rw)
{
    Uint8 len;
    while (SDL_RWread(rw, &len, 1, 1) == 1) {
        if (len == 0)
            return true;
        SDL_RWseek(rw, len, RW_SEEK_CUR);
    }
    return false;
}

// Whether the reader's 8-bit surface for a picture of this size can be made.
static bool gif_surface_fits(int w, int h)
{
    if (w == 0 || h == 0)
        return false;
    SDL_Surface *probe = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
    SDL_FreeSurface(probe);
    return probe != nullptr;
}

// SDL_image 1.2's GIF reader loops for ever when the file ends inside an
// extension block or the picture's LZW code size is 13 or more, overruns its
// tables at 12, and writes through a null pointer when the surface for the
// first picture is empty or cannot be made (0 pixels, 16384 or more wide, no
// memory). Walks the blocks as that reader does, up to the first picture, to
// refuse such a file before it gets there: null, or why it is refused.
static const char *bad_gif(SDL_RWops *rw)
{
    Uint8 b[13];
    if (SDL_RWread(rw, b, 1, 13) != 13
        || (memcmp(b, "GIF87a", 6) != 0 && memcmp(b, "GIF89a", 6) != 0))
        return nullptr;
    if (b[10] & 0x80)
        SDL_RWseek(rw, 3 << ((b[10] & 7) + 1), RW_SEEK_CUR);
    Uint8 c, label, len;
    while (SDL_RWread(rw, &c, 1, 1) == 1) {
        if (c == ';')
            return nullptr;
        if (c == ',') {
            if (SDL_RWread(rw, b, 1, 9) != 9)
                return nullptr;
            const int w = b[4] | b[5] << 8, h = b[6] | b[7] << 8;
            if (const char *over = over_bound(w, h))
                return over;
            if (!gif_surface_fits(w, h))
                return w && h ? "too large" : "damaged image";
            if (b[8] & 0x80)
                SDL_RWseek(rw, 3 << ((b[8] & 7) + 1), RW_SEEK_CUR);
            return SDL_RWread(rw, &c, 1, 1) == 1 && c >= 12 ? "damaged image" : nullptr;
        }
        if (c != '!')
            continue;  // the reader skips stray bytes too
        if (SDL_RWread(rw, &label, 1, 1) != 1)
            return nullptr;
        // A graphic control extension's first block is taken whatever its size.
        if (label == 0xf9) {
            if (SDL_RWread(rw, &len, 1, 1) != 1)
                return "damaged image";
            SDL_RWseek(rw, len, RW_SEEK_CUR);
        }
        if (!skip_blocks(rw))
            return "damaged image";
    }
    return nullptr;
}

// TGA has no signature: its name's extension is all there is.
static bool named_tga(const char *ext)
{
    return ext && strcasecmp(ext, "tga") == 0;
}

// What stops a path from being read as a file, in plain words; null if nothing.
static const char *unreadable(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "no such file"
               : errno == EACCES                   ? "permission denied"
               : errno == ELOOP                    ? "a link that loops"
                                                   : "can't be opened";
    if (S_ISDIR(st.st_mode))
        return "a folder, not a file";
    return nullptr;
}

// Whether SDL_image recognises the data as one of its formats.
static bool looks_like_image(SDL_RWops *rw, const char *ext)
{
    return named_tga(ext) || IMG_isBMP(rw) || IMG_isGIF(rw) || IMG_isJPG(rw) || IMG_isLBM(rw)
           || IMG_isPCX(rw) || IMG_isPNG(rw) || IMG_isPNM(rw) || IMG_isTIF(rw) || IMG_isXCF(rw)
           || IMG_isXPM(rw) || IMG_isXV(rw);
}

// Why the file is not handed to SDL_image; null if it may be. Its XCF reader
// reads on past the end of a file that ends inside one of its lists, and
// then loops for ever (30 bytes are enough): GIMP's own files are
// refused with a word on what to do instead.
static const char *refusal(SDL_RWops *rw, const char *ext)
{
    if (!looks_like_image(rw, ext))
        return "not an image";
    if (!named_tga(ext) && IMG_isXCF(rw))
        return "a GIMP XCF file; export it as PNG";
    const char *why = over_declared_bound(rw, ext);
    return why ? why : bad_gif(rw);
}

// SDL_image's PCX reader takes a header whose right edge lies left of its
// left one for a negative width, and SDL then writes far outside the surface
// when converting it: only a surface whose rows hold its width is used.
static bool sound_layout(const SDL_Surface *s)
{
    const long row = s->format->BitsPerPixel >= 8 ? long(s->w) * s->format->BytesPerPixel : 0;
    return s->w > 0 && s->h > 0 && s->pitch >= row;
}

// IMG_Load, except for files known to crash or hang SDL_image; the file is
// opened once, checked, and handed on with its name's extension as IMG_Load
// would, since some formats (TGA) have no signature.
static SDL_Surface *read_image(const char *path)
{
    if ((load_error_text = unreadable(path)))
        return nullptr;
    SDL_RWops *rw = SDL_RWFromFile(path, "rb");
    if (!rw) {
        load_error_text = errno == EACCES ? "permission denied" : "can't be opened";
        return nullptr;
    }
    const char *ext = strrchr(path, '.');
    ext = ext ? ext + 1 : nullptr;
    if ((load_error_text = refusal(rw, ext))) {
        SDL_RWclose(rw);
        return nullptr;
    }
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    SDL_Surface *image = IMG_LoadTyped_RW(rw, 1, const_cast<char *>(ext));
    if (!image)
        load_error_text = strstr(IMG_GetError(), "memory") ? "too large" : "damaged image";
    else if (!sound_layout(image)) {
        SDL_FreeSurface(image);
        image = nullptr;
        load_error_text = "damaged image";
    }
    return image;
}

static bool near_magenta(Uint8 r, Uint8 g, Uint8 b)
{
    return r >= 239 && b >= 239 && g <= 16 && !(r == key_r && g == key_g && b == key_b);
}

// fringe_pixels of 32-bit pixels of 8-bit channels, read straight from their
// masks as SDL_GetRGB reads them.
static long fringe_plain(const SDL_Surface *keyed)
{
    const int rs = keyed->format->Rshift, gs = keyed->format->Gshift, bs = keyed->format->Bshift;
    long n = 0;
    for (int y = 0; y < keyed->h; y++) {
        const Uint8 *p = static_cast<const Uint8 *>(keyed->pixels) + long(y) * keyed->pitch;
        for (int x = 0; x < keyed->w; x++, p += 4) {
            Uint32 v;
            memcpy(&v, p, 4);
            n += near_magenta(v >> rs & 0xff, v >> gs & 0xff, v >> bs & 0xff);
        }
    }
    return n;
}

// Near-magenta pixels, read from the keyed copy as it will be drawn.
static long fringe_pixels(SDL_Surface *keyed)
{
    if (SDL_LockSurface(keyed) < 0)
        return 0;
    long n = 0;
    if (byte_channels(keyed->format, 4))
        n = fringe_plain(keyed);
    else
        for (int y = 0; y < keyed->h; y++)
            for (int x = 0; x < keyed->w; x++) {
                Uint8 r, g, b;
                SDL_GetRGB(read_pixel(keyed, x, y), keyed->format, &r, &g, &b);
                n += near_magenta(r, g, b);
            }
    SDL_UnlockSurface(keyed);
    return n;
}

static const char *pixels_word(long n)
{
    return n == 1 ? "pixel" : "pixels";
}

// Appends to the warning, after "; " if it already says something.
static void add_warning(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void add_warning(const char *format, ...)
{
    size_t used = strlen(load_warning_text);
    if (used && used + 2 < sizeof load_warning_text) {
        strcpy(load_warning_text + used, "; ");
        used += 2;
    }
    va_list args;
    va_start(args, format);
    vsnprintf(load_warning_text + used, sizeof load_warning_text - used, format, args);
    va_end(args);
}

// What the artist may not expect from a decoded image: pixels the decoder
// calls transparent or translucent show at full strength (only magenta is
// transparent, unless --alpha), near-magenta ones, as an antialiased edge
// leaves, show as a pink fringe, and a picture larger than the window is cut.
// With --alpha, partial alpha is what the artist drew: no warning (an export
// says what its BMPs and preview cut of it).
static void check_pixels(SDL_Surface *image, SDL_Surface *keyed)
{
    load_warning_text[0] = '\0';
    const long hidden = hidden_pixels(image);
    const long fringe = fringe_pixels(keyed);
    const char *why = "(only exact magenta is transparent)";
    if (hidden && fringe)
        add_warning("%ld %s with alpha below 255 will show at full strength and %ld near-magenta "
                    "%s as a pink fringe %s; or run with --alpha",
                    hidden, pixels_word(hidden), fringe, pixels_word(fringe), why);
    else if (hidden)
        add_warning("%ld %s with alpha below 255 will show at full strength %s; or run with --alpha",
                    hidden, pixels_word(hidden), why);
    else if (fringe)
        add_warning("%ld near-magenta %s will show as a pink fringe %s", fringe,
                    pixels_word(fringe), why);
    if (image->w > shape().w || image->h > shape().h)
        add_warning("%d \u00d7 %d, larger than the %d \u00d7 %d window; only its middle shows",
                    image->w, image->h, shape().w, shape().h);
}

// With --alpha, the keyed copy the BMPs are composed from: what the image
// itself calls transparent, or alpha below 128, becomes magenta.
static SDL_Surface *key_own_alpha(SDL_Surface *image)
{
    if (!usealpha || !own_transparency(image))
        return image;
    SDL_Surface *flat = alpha_keyed(image);
    SDL_FreeSurface(image);
    if (!flat)
        load_error_text = "too large";
    return flat;
}

// With --alpha, the art as drawn: its own alpha where it has some, else
// the keyed copy's (magenta clear); kept beside the keyed copy. False when
// there is no memory for it.
static bool keep_rgba(SDL_Surface *keyed, SDL_Surface *rgba)
{
    if (!rgba)
        rgba = alpha_rgba(keyed);
    if (!rgba)
        return false;
    own_rgba[keyed] = rgba;
    return true;
}

SDL_Surface *load_image(const char *path)
{
    load_warning_text[0] = '\0';
    SDL_Surface *image = read_image(path);
    const bool composed = usealpha && !checkonly;  // --check composes no frame
    SDL_Surface *rgba = image && composed && own_transparency(image) ? alpha_rgba(image) : nullptr;
    if (image)
        image = key_own_alpha(image);
    SDL_Surface *keyed = image ? keyed_copy(image) : nullptr;
    if (keyed && composed && !keep_rgba(keyed, rgba)) {
        free_mapped(keyed);
        keyed = nullptr;
    }
    if (!keyed) {
        SDL_FreeSurface(rgba);
        if (image)
            load_error_text = "too large";
    } else
        check_pixels(image, keyed);
    SDL_FreeSurface(image);
    return keyed;
}

SDL_Surface *image_rgba(SDL_Surface *keyed)
{
    const auto own = own_rgba.find(keyed);
    return own == own_rgba.end() ? nullptr : own->second;
}

void free_image(SDL_Surface *keyed)
{
    const auto own = own_rgba.find(keyed);
    if (own != own_rgba.end()) {
        SDL_FreeSurface(own->second);
        own_rgba.erase(own);
    }
    free_mapped(keyed);
}
