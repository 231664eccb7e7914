// Shared pieces of the unit tests: SDL's dummy display, plain surfaces and their pixels.
#include "support.h"

#include <cstdlib>
#include <ostream>

std::ostream &operator<<(std::ostream &os, const rgb &c)
{
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

void display::SetUp()
{
    // SDL picks its video driver while SDL_Init runs, so the variable has to be set first; the
    // final 1 replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);  // never a console or a real window
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    screen = SDL_SetVideoMode(128, 128, 32, SDL_ANYFORMAT);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
}

void display::TearDown()
{
    // This also frees the window's surface, so screen must not be passed to SDL_FreeSurface or
    // used afterwards.
    SDL_Quit();
}

SDL_Surface *display_surface(int w, int h, rgb c)
{
    SDL_Surface *plain = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff, 0xff00, 0xff0000, 0);
    if (!plain)
        return nullptr;
    SDL_Surface *s = SDL_DisplayFormat(plain);
    // The 24-bit surface only feeds the conversion, so it is freed before the result is tested and
    // a failed conversion doesn't leak it.
    SDL_FreeSurface(plain);
    if (s)
        fill(s, 0, 0, w, h, c);
    return s;
}

SDL_Surface *keyed(SDL_Surface *s)
{
    // A null surface passes straight through, so a failed display_surface can be handed on.
    if (s)
        SDL_SetColorKey(s, SDL_SRCCOLORKEY, SDL_MapRGB(s->format, magenta.r, magenta.g, magenta.b));
    return s;
}

void fill(SDL_Surface *s, int x, int y, int w, int h, rgb c)
{
    SDL_Rect r{Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, c.r, c.g, c.b));
}

rgb pixel_at(SDL_Surface *s, int x, int y)
{
    SDL_LockSurface(s);
    // Rows are pitch bytes apart, which can exceed w times BytesPerPixel because of padding.
    const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    switch (s->format->BytesPerPixel) {
    case 1: v = *p; break;
    case 2: v = *reinterpret_cast<const Uint16 *>(p); break;
    // No integer type is three bytes wide, so the value is put together bytewise: on a
    // little-endian machine 0x11, 0x22, 0x33 becomes 0x332211.
    case 3: v = SDL_BYTEORDER == SDL_LIL_ENDIAN ? p[0] | p[1] << 8 | p[2] << 16
                                                 : p[2] | p[1] << 8 | p[0] << 16; break;
    default: v = *reinterpret_cast<const Uint32 *>(p); break;
    }
    SDL_UnlockSurface(s);
    rgb c;
    SDL_GetRGB(v, s->format, &c.r, &c.g, &c.b);
    return c;
}
