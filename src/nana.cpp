// Sprite sequences: eight numbered image files turned into keyed surfaces,
// and the whole figure loaded in the program's order.
#include <cstdio>

#include "config.h"

SDL_Surface *bgnd;
sequence legs, face, arml, armr, feet;

int load_nana(sequence &seqs, const char *pattern, int first, int last)
{
    for (int i = first; i <= last; i++) {
        char path[64];
        snprintf(path, sizeof path, pattern, i);
        seqs[i] = load_image(path);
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

// Loading order, with what a failure prints and the status it ends the run with.
struct seqload {
    sequence *seqs;
    const char *pattern;
    const char *failure;
    int status;
};
static const std::array<seqload, 5> seqloads = {{
    {&legs, legs_pattern, "Couldn't load legs\n", 2},
    {&face, face_pattern, "Couldn't load face\n", 3},
    {&arml, arml_pattern, "Couldn't load left arm\n", 3},
    {&armr, armr_pattern, "Couldn't load right arm\n", 3},
    {&feet, feet_pattern, "Couldn't load feet\n", 4},
}};

static void free_sequences(size_t count)
{
    for (size_t k = 0; k < count; k++)
        free_nana(*seqloads[k].seqs, nframes);
}

int load_figure(const char *body)
{
    bgnd = load_image(body);
    if (!bgnd)
        return 5;
    for (size_t k = 0; k < seqloads.size(); k++) {
        const seqload &s = seqloads[k];
        if (load_nana(*s.seqs, s.pattern, 0, nframes - 1) != 0) {
            fputs(s.failure, stderr);
            free_sequences(k);
            SDL_FreeSurface(bgnd);
            bgnd = nullptr;
            return s.status;
        }
    }
    return 0;
}

void free_figure()
{
    free_sequences(seqloads.size());
    SDL_FreeSurface(bgnd);
    bgnd = nullptr;
}
