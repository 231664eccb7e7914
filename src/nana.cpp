// Sprite sequences: eight numbered image files turned into keyed display-format surfaces.
#include <cstdio>

#include <SDL/SDL_image.h>

#include "config.h"

sequence legs, face, arml, armr, feet;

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

int load_nana(sequence &seqs, const char *pattern, int first, int last)
{
    for (int i = first; i <= last; i++) {
        char path[64];
        snprintf(path, sizeof path, pattern, i);
        seqs[i] = key_image(IMG_Load(path));
        if (!seqs[i]) {
            for (int j = i - 1; j >= first; j--) {
                SDL_FreeSurface(seqs[j]);
                seqs[j] = nullptr;
            }
            return -1;
        }
    }
    return 0;
}

void free_nana(sequence &seqs, int count)
{
    for (int j = count - 1; j >= 0; j--)
        SDL_FreeSurface(seqs[j]);
}
