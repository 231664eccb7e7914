// Sprite sequences: eight numbered image files turned into keyed display-format surfaces.
#include <cstdio>

#include "config.h"

SDL_Surface *bgnd;
sequence legs, face, arml, armr, feet;

int load_nana(sequence &seqs, const char *pattern, int first, int last)
{
    for (int i = first; i <= last; i++) {
        char path[64];
        snprintf(path, sizeof path, pattern, i);
        seqs[i] = key_image(load_image(path));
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
