// Alpha: the transparency an image carries of its own, as the decoder reports
// it: an alpha channel, or a colour key SDL_image sets for a PNG's single
// transparent palette entry or tRNS colour and for a GIF's transparent index
// (several transparent or translucent palette entries come as an alpha channel).
#include <cstring>

#include "config.h"

Uint32 read_pixel(const SDL_Surface *s, int x, int y)
{
    const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + long(y) * s->pitch
                     + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1:
        return *p;
    case 2: {
        Uint16 v;
        memcpy(&v, p, 2);
        return v;
    }
    case 3:
        return SDL_BYTEORDER == SDL_BIG_ENDIAN ? Uint32(p[0] << 16 | p[1] << 8 | p[2])
                                               : Uint32(p[2] << 16 | p[1] << 8 | p[0]);
    default: {
        Uint32 v;
        memcpy(&v, p, 4);
        return v;
    }
    }
}

static bool byte_mask(Uint32 mask, Uint8 shift)
{
    return shift % 8 == 0 && shift <= 24 && mask == Uint32(0xff) << shift;
}

bool byte_channels(const SDL_PixelFormat *f, int bytes)
{
    return !f->palette && f->BytesPerPixel == bytes && byte_mask(f->Rmask, f->Rshift)
           && byte_mask(f->Gmask, f->Gshift) && byte_mask(f->Bmask, f->Bshift)
           && (!f->Amask || byte_mask(f->Amask, f->Ashift));
}

// Whether the pixels can be read one by one: whole bytes, rows that hold them.
static bool readable(const SDL_Surface *image)
{
    const SDL_PixelFormat *f = image->format;
    return f->BitsPerPixel >= 8 && f->BytesPerPixel >= 1 && f->BytesPerPixel <= 4
           && image->pitch >= long(image->w) * f->BytesPerPixel;
}

bool own_transparency(const SDL_Surface *image)
{
    return (image->format->Amask || (image->flags & SDL_SRCCOLORKEY)) && readable(image);
}

// A pixel's colour and its opacity as the decoder reports it: the alpha
// channel, or 0 where the image's own colour key says transparent.
static SDL_Color decoded_at(const SDL_Surface *image, int x, int y)
{
    const SDL_PixelFormat *f = image->format;
    const Uint32 v = read_pixel(image, x, y);
    SDL_Color c;
    SDL_GetRGBA(v, f, &c.r, &c.g, &c.b, &c.unused);
    if ((image->flags & SDL_SRCCOLORKEY) && (v & ~f->Amask) == (f->colorkey & ~f->Amask))
        c.unused = 0;
    return c;
}

static bool is_key(const SDL_Color &c)
{
    return c.r == key_r && c.g == key_g && c.b == key_b;
}

// hidden_pixels of 32-bit pixels of 8-bit channels and alpha, no colour key:
// read straight from their masks, as SDL_GetRGBA reads them.
static long hidden_rgba(const SDL_Surface *image)
{
    const SDL_PixelFormat *f = image->format;
    long n = 0;
    for (int y = 0; y < image->h; y++) {
        const Uint8 *p = static_cast<const Uint8 *>(image->pixels) + long(y) * image->pitch;
        for (int x = 0; x < image->w; x++, p += 4) {
            Uint32 v;
            memcpy(&v, p, 4);
            const bool key = (v >> f->Rshift & 0xff) == key_r && (v >> f->Gshift & 0xff) == key_g
                             && (v >> f->Bshift & 0xff) == key_b;
            n += (v >> f->Ashift & 0xff) < 255 && !key;
        }
    }
    return n;
}

long hidden_pixels(SDL_Surface *image)
{
    if (!own_transparency(image) || SDL_LockSurface(image) < 0)
        return 0;
    long n = 0;
    const SDL_PixelFormat *f = image->format;
    if (f->Amask && !(image->flags & SDL_SRCCOLORKEY) && byte_channels(f, 4))
        n = hidden_rgba(image);
    else
        for (int y = 0; y < image->h; y++)
            for (int x = 0; x < image->w; x++) {
                const SDL_Color c = decoded_at(image, x, y);
                n += c.unused < 255 && !is_key(c);
            }
    SDL_UnlockSurface(image);
    return n;
}

SDL_Surface *alpha_keyed(SDL_Surface *image)
{
    SDL_Surface *flat = SDL_CreateRGBSurface(SDL_SWSURFACE, image->w, image->h, 32, 0xff0000,
                                             0x00ff00, 0x0000ff, 0);
    if (!flat)
        return nullptr;
    if (SDL_LockSurface(image) < 0) {
        SDL_FreeSurface(flat);
        return nullptr;
    }
    for (int y = 0; y < image->h; y++) {
        Uint32 *row = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(flat->pixels)
                                                 + long(y) * flat->pitch);
        for (int x = 0; x < image->w; x++) {
            const SDL_Color c = decoded_at(image, x, y);
            row[x] = c.unused < alpha_opaque ? SDL_MapRGB(flat->format, key_r, key_g, key_b)
                                             : SDL_MapRGB(flat->format, c.r, c.g, c.b);
        }
    }
    SDL_UnlockSurface(image);
    return flat;
}

SDL_Surface *rgba_surface(Uint8 *bytes, int w, int h, bool alpha)
{
    const bool big = SDL_BYTEORDER == SDL_BIG_ENDIAN;
    const Uint32 r = big ? 0xff000000 : 0x000000ff, g = big ? 0x00ff0000 : 0x0000ff00;
    const Uint32 b = big ? 0x0000ff00 : 0x00ff0000, a = big ? 0x000000ff : 0xff000000;
    if (bytes)
        return SDL_CreateRGBSurfaceFrom(bytes, w, h, 32, w * 4, r, g, b, alpha ? a : 0);
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, r, g, b, alpha ? a : 0);
}

SDL_Surface *alpha_rgba(SDL_Surface *image)
{
    if (!readable(image))
        return nullptr;
    SDL_Surface *own = rgba_surface(nullptr, image->w, image->h, true);
    if (!own)
        return nullptr;
    if (SDL_LockSurface(image) < 0) {
        SDL_FreeSurface(own);
        return nullptr;
    }
    for (int y = 0; y < image->h; y++) {
        Uint8 *p = static_cast<Uint8 *>(own->pixels) + long(y) * own->pitch;
        for (int x = 0; x < image->w; x++, p += 4) {
            const SDL_Color c = decoded_at(image, x, y);
            const bool clear = c.unused == 0 || is_key(c);
            p[0] = clear ? 0 : c.r;
            p[1] = clear ? 0 : c.g;
            p[2] = clear ? 0 : c.b;
            p[3] = clear ? 0 : c.unused;
        }
    }
    SDL_UnlockSurface(image);
    return own;
}
