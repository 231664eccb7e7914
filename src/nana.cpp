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
static int failed_frame;
static std::string seq_warnings;  // one line per frame of the last load_nana
static std::string warnings;      // the whole figure's, printed before the Loaded line
static int failures;              // files of the last load_figure that would not load

const char *figure_warnings()
{
    return warnings.c_str();
}

int figure_failures()
{
    return failures;
}

void note_warning(std::string &lines, const char *path)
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
            failed_frame = i;
            for (int j = i - 1; j >= first; j--) {
                free_image(seqs[j]);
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
        free_image(seqs[j]);
}

static void free_sequences(size_t count)
{
    for (size_t k = 0; k < count; k++)
        free_nana(*seqloads[k].seqs, nframes);
}

static bool seq_here()
{
    struct stat st;
    return stat(seq_folder, &st) == 0 && S_ISDIR(st.st_mode);
}

static void hint_seq_folder(const char *before)
{
    tell("%s%s/: no such folder here; run tumblix from the folder that holds %s/\n", before, seq_folder,
         seq_folder);
}

// The line after a sequence's failure: the frame and why, or, when there is
// no seq/ here at all, what to do about it: a frame opened for the figure
// names the figure's folder.
static void explain_failure(const char *body)
{
    struct stat st;
    if (stat(seq_folder, &st) != 0 && errno == ENOENT) {
        const std::string frame = frame_opened(body);
        if (!frame.empty())
            tell("%s\n", frame.c_str());
        else if (desktop)
            tell("%s\n", no_figure(body).c_str());
        else
            hint_seq_folder("");
    } else
        tell("%s: %s\n", failed_path, image_error());
}

// After a start-up failure, every file after it in loading order (sequence k
// from frame first on) is looked at once, so that one run names every file
// that would fail: a line for each, and the warnings of those that load.
// Without a seq/ folder one line says it all.
static void look_further(size_t k, int first, bool body_failed)
{
    const bool folder = seq_here();
    if (!folder && body_failed)
        hint_seq_folder("also ");
    for (; k < seqloads.size(); k++, first = 0)
        for (int i = first; i < nframes; i++) {
            failures += !folder;
            if (!folder)
                continue;
            char path[64];
            snprintf(path, sizeof path, seqloads[k].pattern, i);
            SDL_Surface *image = load_image(path);
            if (image)
                note_warning(warnings, path);
            else
                tell("also %s: %s\n", path, image_error());
            failures += !image;
            free_image(image);
        }
}

int load_figure(const char *body)
{
    warnings.clear();
    failures = 0;
    bgnd = load_image(body);
    if (!bgnd) {
        tell("Couldn't load body image %s: %s\n", body, image_error());
        failures = 1;
        look_further(0, 0, true);
        return 5;
    }
    note_warning(warnings, body);
    for (size_t k = 0; k < seqloads.size(); k++) {
        const seqload &s = seqloads[k];
        const int failed = load_nana(*s.seqs, s.pattern, 0, nframes - 1);
        warnings += seq_warnings;
        if (failed) {
            tell("%s", s.failure);
            explain_failure(body);
            failures = 1;
            look_further(k, failed_frame + 1, false);
            free_sequences(k);
            free_image(bgnd);
            bgnd = nullptr;
            return s.status;
        }
    }
    return 0;
}

std::vector<std::string> figure_files(const char *body)
{
    std::vector<std::string> paths = {body};
    for (const seqload &s : seqloads)
        for (int i = 0; i < nframes; i++) {
            char path[64];
            snprintf(path, sizeof path, s.pattern, i);
            paths.push_back(path);
        }
    return paths;
}

void free_figure()
{
    free_sequences(seqloads.size());
    free_image(bgnd);
    bgnd = nullptr;
}
