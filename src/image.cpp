// Image loading: files read through SDL_image, guarded, converted and keyed.
#include <cstring>

#include <SDL/SDL_image.h>

#include "config.h"

// Converts a freshly loaded image to the display format, frees the original
// and keys magenta; null when there was nothing to convert or conversion failed.
SDL_Surface *key_image(SDL_Surface *loaded)
{
    if (!loaded)
        return nullptr;
    SDL_Surface *converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    if (converted)
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY,
                        SDL_MapRGB(converted->format, key_r, key_g, key_b));
    return converted;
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
// refuse such a file before it gets there.
static bool bad_gif(SDL_RWops *rw)
{
    Uint8 b[13];
    if (SDL_RWread(rw, b, 1, 13) != 13
        || (memcmp(b, "GIF87a", 6) != 0 && memcmp(b, "GIF89a", 6) != 0))
        return false;
    if (b[10] & 0x80)
        SDL_RWseek(rw, 3 << ((b[10] & 7) + 1), RW_SEEK_CUR);
    Uint8 c, label, len;
    while (SDL_RWread(rw, &c, 1, 1) == 1) {
        if (c == ';')
            return false;
        if (c == ',') {
            if (SDL_RWread(rw, b, 1, 9) != 9)
                return false;
            if (!gif_surface_fits(b[4] | b[5] << 8, b[6] | b[7] << 8))
                return true;
            if (b[8] & 0x80)
                SDL_RWseek(rw, 3 << ((b[8] & 7) + 1), RW_SEEK_CUR);
            return SDL_RWread(rw, &c, 1, 1) == 1 && c >= 12;
        }
        if (c != '!')
            continue;  // the reader skips stray bytes too
        if (SDL_RWread(rw, &label, 1, 1) != 1)
            return false;
        // A graphic control extension's first block is taken whatever its size.
        if (label == 0xf9) {
            if (SDL_RWread(rw, &len, 1, 1) != 1)
                return true;
            SDL_RWseek(rw, len, RW_SEEK_CUR);
        }
        if (!skip_blocks(rw))
            return true;
    }
    return false;
}

// IMG_Load, except for files known to crash or hang SDL_image; the file is
// opened once, checked, and handed on with its name's extension as IMG_Load
// would, since some formats (TGA) have no signature.
SDL_Surface *load_image(const char *path)
{
    SDL_RWops *rw = SDL_RWFromFile(path, "rb");
    if (!rw)
        return nullptr;
    if (bad_gif(rw)) {
        SDL_RWclose(rw);
        return nullptr;
    }
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    const char *ext = strrchr(path, '.');
    return IMG_LoadTyped_RW(rw, 1, const_cast<char *>(ext ? ext + 1 : nullptr));
}
