// Onion skin: behind the frame on show, the frame before it, faint, so the
// artist sees how one pose follows the last. The window alone shows it.
#include <cstring>

#include "config.h"

static bool on;
static SDL_Surface *ground;  // the frame before, composed and faded toward the window's ground

void toggle_onion()
{
    on = !on;
    picture_changed();
}

bool onion_on()
{
    return on;
}

// Each channel onion_strength/255 of the way from the ground's colour to the
// frame's, rounded to nearest.
static Uint8 fade(Uint8 key, Uint8 c)
{
    return Uint8((key * (255 - onion_strength) + c * onion_strength + 127) / 255);
}

// A pixel of a frame-format surface (host order, as SDL lays pixels out) as
// its colour; magenta where there is no surface.
static SDL_Color colour_at(const SDL_Surface *s, const Uint8 *p)
{
    SDL_Color c = {key_r, key_g, key_b, 0};
    if (!s)
        return c;
    Uint32 v = 0;
    memcpy(&v, p, s->format->BytesPerPixel);
    SDL_GetRGB(v, s->format, &c.r, &c.g, &c.b);
    return c;
}

// under: the window's ground, of s's size and format, or null for magenta.
static void fade_toward(SDL_Surface *s, SDL_Surface *under)
{
    if (SDL_LockSurface(s) < 0)
        return;
    if (under && SDL_LockSurface(under) < 0) {
        SDL_UnlockSurface(s);
        return;
    }
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h; y++) {
        Uint8 *p = static_cast<Uint8 *>(s->pixels) + long(y) * s->pitch;
        const Uint8 *g = under ? static_cast<const Uint8 *>(under->pixels) + long(y) * under->pitch
                               : nullptr;
        for (int x = 0; x < s->w; x++, p += bpp) {
            const SDL_Color c = colour_at(s, p), k = colour_at(under, g ? g + x * bpp : nullptr);
            const Uint32 v = SDL_MapRGB(s->format, fade(k.r, c.r), fade(k.g, c.g), fade(k.b, c.b));
            memcpy(p, &v, size_t(bpp));
        }
    }
    if (under)
        SDL_UnlockSurface(under);
    SDL_UnlockSurface(s);
}

SDL_Surface *onion_ground(int frame)
{
    if (!on || (!ground && !(ground = new_frame())))
        return nullptr;
    SDL_Surface *under = ground_surface();
    blit_window(ground, animation_on_show(), frame + animation_shown().frames - 1, under);  // the frame before; 0's is the last
    fade_toward(ground, under);
    return ground;
}

void free_onion()
{
    SDL_FreeSurface(ground);
    ground = nullptr;
}
