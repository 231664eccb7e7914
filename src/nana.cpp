// Sprite sequences: eight numbered image files turned into keyed surfaces,
// and the whole figure loaded in the program's order.
#include <cerrno>
#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "config.h"

SDL_Surface *bgnd;
sequence legs, face, arml, armr, feet;

static char failed_path[64];   // the frame the last failed load_nana stopped at
static std::string seq_warnings;  // one line per frame of the last load_nana
static std::string warnings;      // the whole figure's, printed before the Loaded line

const char *figure_warnings()
{
    return warnings.c_str();
}

static void note_warning(std::string &lines, const char *path)
{
    if (*image_warning())
        lines += std::string(path) + ": " + image_warning() + "\n";
}

int load_nana(sequence &seqs, const char *pattern, int first, int last)
{
    seq_warnings.clear();
    for (int i = first; i <= last; i++) {
        char path[64];
        snprintf(path, sizeof path, pattern, i);
        seqs[i] = load_image(path);
        note_warning(seq_warnings, path);
        if (!seqs[i]) {
            snprintf(failed_path, sizeof failed_path, "%s", path);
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

static void free_sequences(size_t count)
{
    for (size_t k = 0; k < count; k++)
        free_nana(*seqloads[k].seqs, nframes);
}

// The line after a sequence's failure: the frame and why, or, when there is
// no seq/ here at all, what to do about it.
static void explain_failure()
{
    struct stat st;
    if (stat(seq_folder, &st) != 0 && errno == ENOENT)
        fprintf(stderr, "%s/: no such folder here; run tumblix from the folder that holds %s/\n",
                seq_folder, seq_folder);
    else
        fprintf(stderr, "%s: %s\n", failed_path, image_error());
}

int load_figure(const char *body)
{
    warnings.clear();
    bgnd = load_image(body);
    if (!bgnd) {
        fprintf(stderr, "Couldn't load body image %s: %s\n", body, image_error());
        return 5;
    }
    note_warning(warnings, body);
    for (size_t k = 0; k < seqloads.size(); k++) {
        const seqload &s = seqloads[k];
        if (load_nana(*s.seqs, s.pattern, 0, nframes - 1) != 0) {
            fputs(s.failure, stderr);
            explain_failure();
            warnings.clear();
            free_sequences(k);
            SDL_FreeSurface(bgnd);
            bgnd = nullptr;
            return s.status;
        }
        warnings += seq_warnings;
    }
    return 0;
}

void free_figure()
{
    free_sequences(seqloads.size());
    SDL_FreeSurface(bgnd);
    bgnd = nullptr;
}
