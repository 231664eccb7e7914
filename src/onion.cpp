// Onion skin: behind the frame on show, the frame before it, faint, so the
// artist sees how one pose follows the last. The window alone shows it.
#include <cstring>

#include "config.h"

static bool on;
static SDL_Surface *ground;  // the frame before, composed and faded toward magenta

void toggle_onion()
{
    on = !on;
    picture_changed();
}

bool onion_on()
{
    return on;
}

// Each channel onion_strength/255 of the way from magenta to the frame's
// colour, rounded to nearest.
static Uint8 fade(Uint8 key, Uint8 c)
{
    return Uint8((key * (255 - onion_strength) + c * onion_strength + 127) / 255);
}

static void fade_toward_key(SDL_Surface *s)
{
    if (SDL_LockSurface(s) < 0)
        return;
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h; y++) {
        Uint8 *p = static_cast<Uint8 *>(s->pixels) + long(y) * s->pitch;
        for (int x = 0; x < s->w; x++, p += bpp) {
            Uint32 v = 0;
            memcpy(&v, p, size_t(bpp));  // host order, as SDL lays its pixels out
            Uint8 r, g, b;
            SDL_GetRGB(v, s->format, &r, &g, &b);
            v = SDL_MapRGB(s->format, fade(key_r, r), fade(key_g, g), fade(key_b, b));
            memcpy(p, &v, size_t(bpp));
        }
    }
    SDL_UnlockSurface(s);
}

SDL_Surface *onion_ground(int frame)
{
    if (!on || (!ground && !(ground = new_frame())))
        return nullptr;
    blit_nana(ground, frame + nframes - 1);  // the frame before; 0's is 7
    fade_toward_key(ground);
    return ground;
}

void free_onion()
{
    SDL_FreeSurface(ground);
    ground = nullptr;
}
