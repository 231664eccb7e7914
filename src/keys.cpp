// Tuning keys: each press moves one part of the figure by one pixel.
#include "config.h"

void tune_nana(SDLKey sym)
{
    if (sym == spread_key) {
        armw += (SDL_GetModState() & (KMOD_LSHIFT | KMOD_RSHIFT)) ? 1 : -1;
        return;
    }
    for (const tunekey &k : tunekeys)
        if (k.sym == sym)
            *k.offset += k.step;
}
