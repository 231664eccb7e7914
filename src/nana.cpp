// Sprite sequences: numbered image files turned into keyed surfaces, and the
// whole figure loaded in its shape's order.
#include <cerrno>
#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "config.h"

SDL_Surface *bgnd;
std::array<std::array<sequence, parts_max>, animations_max> art;

static std::string failed_path;  // the frame the last failed load_nana stopped at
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

SDL_Surface *layer_image(int anim, int part, int frame)
{
    return part == shape().body ? bgnd : art[size_t(anim)][size_t(part)][size_t(frame)];
}

std::vector<sequence_ref> figure_sequences()
{
    std::vector<sequence_ref> seqs;
    const figure_shape &fig = shape();
    for (int a = 0; a < int(fig.animations.size()); a++)
        for (int part : fig.loads) {
            const std::string &pattern = fig.animations[size_t(a)].patterns[size_t(part)];
            if (!pattern.empty())
                seqs.push_back({part, pattern.c_str(), fig.animations[size_t(a)].frames,
                                &art[size_t(a)][size_t(part)]});
        }
    return seqs;
}

int load_nana(sequence &seqs, const char *pattern, int first, int last)
{
    seq_warnings.clear();
    for (int i = first; i <= last; i++) {
        const std::string path = frame_path(pattern, i);
        seqs[i] = load_image(path.c_str());
        note_warning(seq_warnings, path.c_str());
        if (!seqs[i]) {
            failed_path = path;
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

// The first count sequences in loading order.
static void free_sequences(const std::vector<sequence_ref> &seqs, size_t count)
{
    for (size_t k = 0; k < count; k++)
        free_nana(*seqs[k].slots, seqs[k].frames);
}

// Whether the folder the patterns look in is here; a shape without one has its files anywhere.
static bool seq_here()
{
    struct stat st;
    const std::string &folder = shape().folder;
    return folder.empty() || (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

static void hint_seq_folder(const char *before)
{
    const char *folder = shape().folder.c_str();
    tell("%s%s/: no such folder here; run tumblix from the folder that holds %s/\n", before, folder, folder);
}

// The line after a sequence's failure: the frame and why, or, when there is
// no seq/ here at all, what to do about it: a frame opened for the figure
// names the figure's folder.
static void explain_failure(const char *body)
{
    struct stat st;
    if (!shape().folder.empty() && stat(shape().folder.c_str(), &st) != 0 && errno == ENOENT) {
        const std::string frame = frame_opened(body);
        if (!frame.empty())
            tell("%s\n", frame.c_str());
        else if (desktop)
            tell("%s\n", no_figure(body).c_str());
        else
            hint_seq_folder("");
    } else
        tell("%s: %s\n", failed_path.c_str(), image_error());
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
    const std::vector<sequence_ref> seqs = figure_sequences();
    for (; k < seqs.size(); k++, first = 0)
        for (int i = first; i < seqs[k].frames; i++) {
            failures += !folder;
            if (!folder)
                continue;
            const std::string path = frame_path(seqs[k].pattern, i);
            SDL_Surface *image = load_image(path.c_str());
            if (image)
                note_warning(warnings, path.c_str());
            else
                tell("also %s: %s\n", path.c_str(), image_error());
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
    const std::vector<sequence_ref> seqs = figure_sequences();
    for (size_t k = 0; k < seqs.size(); k++) {
        const part_shape &s = shape().parts[size_t(seqs[k].part)];
        const int failed = load_nana(*seqs[k].slots, seqs[k].pattern, 0, seqs[k].frames - 1);
        warnings += seq_warnings;
        if (failed) {
            tell("%s\n", s.failure.c_str());
            explain_failure(body);
            failures = 1;
            look_further(k, failed_frame + 1, false);
            free_sequences(seqs, k);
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
    for (const sequence_ref &seq : figure_sequences())
        for (int i = 0; i < seq.frames; i++)
            paths.push_back(frame_path(seq.pattern, i));
    return paths;
}

void free_figure()
{
    const std::vector<sequence_ref> seqs = figure_sequences();
    free_sequences(seqs, seqs.size());
    free_image(bgnd);
    bgnd = nullptr;
}
