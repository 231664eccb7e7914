// Placement: the placement file that keeps the tuning (the five offsets, each
// part's shift and each duration in each frame of each animation), written
// with each export and as you go, read at start, by the placement key and
// when it changes on disk. The frame lines at the top are the first
// animation's; "animation NAME" starts the frame lines of another.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config.h"

static tuning_value saved;    // what the file holds, as far as this run knows; from start_placement
static bool pending;          // a change not yet looked at by the saver
static Uint32 changed;        // when the last change came
static bool failing;          // a failed save said so; quiet until one succeeds
static std::string told;      // the file refused, as last said: why, then its text; "" if it read


// The placement the file took, as one step of the undo history; none at start.
static void apply(const tuning_value &p, bool recorded)
{
    begin_tuning();
    change_tuning() = p;
    end_tuning(recorded);
}

// Whether frame f of animation a has a line of its own: a shift, or a duration not the usual.
static bool shifted(const tuning_value &p, int a, int f)
{
    const animation_tuning &t = p.animations[size_t(a)];
    if (t.durations[size_t(f)] != int(frame_period))
        return true;
    for (const shift &s : t.shifts[size_t(f)])
        if (s.dx != 0 || s.dy != 0)
            return true;
    return false;
}

// The offsets' line: "body +2 -1  arms -3  face +1  w -2".
// "body +2 -1  arms -3  face +1  w -2"
static std::string offsets_line(const tuning_value &p)
{
    const std::array<int, noffsets> &v = p.offsets;
    char buf[96];
    snprintf(buf, sizeof buf, "body %+d %+d  arms %+d  face %+d  w %+d", v[offset_bodyx], v[offset_bodyy],
             v[offset_arms], v[offset_face], v[offset_w]);
    return buf;
}

// Frame f's line in animation a, "frame 3  ms 150  arm-r -1 +2  face +0 -1":
// its duration when not the usual, then its parts in drawing order; "" when
// the frame needs none.
static std::string frame_line(const tuning_value &p, int a, int f)
{
    std::string fields;
    const animation_tuning &t = p.animations[size_t(a)];
    const int ms = t.durations[size_t(f)];
    if (ms != int(frame_period))
        fields += "  ms " + std::to_string(ms);
    for (size_t k = 0; k < shape().parts.size(); k++) {
        const shift &s = t.shifts[size_t(f)][k];
        if (s.dx == 0 && s.dy == 0)
            continue;
        char buf[64];
        snprintf(buf, sizeof buf, "  %s %+d %+d", shape().parts[k].name.c_str(), s.dx, s.dy);
        fields += buf;
    }
    return fields.empty() ? "" : "frame " + std::to_string(f) + fields;
}

// What a line of a placement file is: a comment or a blank line, the
// offsets' line, an animation's line, or the line of frame N (N itself,
// within its animation's frames).
constexpr int section_line = -3, comment_line = -2, first_line = -1;

// A line of a file's text as it stands: its text, its ending ("\n", "\r\n",
// or "" for a last line without one), what it is, the comment that ends a
// line of the placement, with the blanks before it, and the animation whose
// lines it is among (or, for an animation's line, which it names).
struct textline {
    std::string body, end;
    int kind;
    std::string tail;
    int anim;
};

// The line as p has it, with its ending: a comment as it stands, the
// offsets' line and a frame line written anew before their comment; "" for a
// frame line no longer needed, unless a comment ends it.
static std::string rewritten(const tuning_value &p, const textline &l)
{
    if (l.kind == comment_line)
        return l.body + l.end;
    std::string line = l.kind == first_line     ? offsets_line(p)
                       : l.kind == section_line ? "animation " + animation(l.anim).name
                                                : frame_line(p, l.anim, l.kind);
    if (line.empty() && !l.tail.empty())
        line = "frame " + std::to_string(l.kind);
    return line.empty() ? "" : line + l.tail + l.end;
}

// The frame lines of animation a that p needs below frame `below` and are not
// listed yet, frames ascending; listed from then on.
static std::string new_frame_lines(const tuning_value &p, int a, bool *listed, int below, const std::string &eol)
{
    std::string text;
    for (int f = 0; f < below; f++) {
        const std::string line = listed[f] ? "" : frame_line(p, a, f);
        listed[f] = true;
        if (!line.empty())
            text += line + eol;
    }
    return text;
}

// For each line, the frame whose line it leads to: a frame line's own, or
// that of the frame line right below a run of comments (no blank line
// between), which belong to it; -1 for the others. The line's animation
// tells whose frame.
static std::vector<int> frames_led(const std::vector<textline> &lines)
{
    std::vector<int> led(lines.size() + 1, -1);
    for (size_t i = lines.size(); i-- > 0;) {
        const textline &l = lines[i];
        const bool empty = std::all_of(l.body.begin(), l.body.end(), blank);
        led[i] = l.kind >= 0 ? l.kind : l.kind == comment_line && !empty ? led[i + 1] : -1;
    }
    return led;
}

// The frame lines of an animation that has no line of its own in the text
// yet, after its new animation line, at the end. No blank line goes before
// it: blank lines count as the artist's text, which has a limit of its own.
static std::string new_section(const tuning_value &p, int a, bool *listed, const std::string &text,
                               const std::string &eol)
{
    const std::string lines = new_frame_lines(p, a, listed, animation(a).frames, eol);
    if (lines.empty())
        return "";
    return (text.empty() || text.back() == '\n' ? "" : eol) + "animation " + animation(a).name + eol + lines;
}

// A text of comments alone (or none) gets the offsets' line after them.
static void add_first_line(std::vector<textline> &lines)
{
    for (const textline &l : lines)
        if (l.kind == first_line)
            return;
    std::string eol = "\n";
    for (const textline &l : lines)
        if (!l.end.empty()) {
            eol = l.end;
            break;
        }
    const bool bom_alone = lines.size() == 1 && lines[0].body == "\xEF\xBB\xBF";
    if (!lines.empty() && lines.back().end.empty() && !bom_alone)
        lines.back().end = eol;  // a last comment without an ending
    lines.push_back({"", eol, first_line, "", 0});
}

// The file's text is the artist's: its comments and blank lines stay where
// they stand, byte for byte; the offsets' line and the frame lines are
// rewritten in place; a frame line no longer needed goes (unless a comment
// ends it), and a new one goes above the first frame line of a higher frame (above its comments), else
// after the last frame line (or after the offsets' line when there is
// none), ended as the text's first line is. A text without the offsets'
// line (no file, or comments alone) gets it at its end.
static std::string file_text(const tuning_value &p, std::vector<textline> lines)
{
    add_first_line(lines);
    std::vector<std::array<bool, frames_max>> listed(static_cast<size_t>(animation_count()));
    std::vector<size_t> last(size_t(animation_count()), lines.size());  // each animation's last line of the placement
    std::string eol;  // the text's own line ending
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].kind >= 0)
            listed[size_t(lines[i].anim)][size_t(lines[i].kind)] = true;
        if (lines[i].kind != comment_line)
            last[size_t(lines[i].anim)] = i;
        if (eol.empty())
            eol = lines[i].end;
    }
    if (eol.empty())
        eol = "\n";
    const std::vector<int> led = frames_led(lines);
    std::string text;
    for (size_t i = 0; i < lines.size(); i++) {
        const int a = lines[i].anim;
        if (led[i] >= 0)
            text += new_frame_lines(p, a, listed[size_t(a)].data(), led[i], eol);
        text += rewritten(p, lines[i]);
        const std::string added =
            i == last[size_t(a)] ? new_frame_lines(p, a, listed[size_t(a)].data(), animation(a).frames, eol) : "";
        if (!added.empty() && !text.empty() && text.back() != '\n')
            text += eol;  // after a last line that had no ending
        text += added;
    }
    for (int a = 1; a < animation_count(); a++)
        if (last[size_t(a)] == lines.size())
            text += new_section(p, a, listed[size_t(a)].data(), text, eol);
    return text;
}

// The words of the Placement lines: the first line, and "  frames 3 5"
// naming the frames with a shift or a duration of their own, then
// "  idle frames 0 2" for each other animation that has such frames.
static std::string summary(const tuning_value &p)
{
    std::string text = offsets_line(p);
    for (int a = 0; a < animation_count(); a++) {
        std::string head = a == 0 ? "  frames" : "  " + animation(a).name + " frames";
        for (int f = 0; f < animation(a).frames; f++)
            if (shifted(p, a, f)) {
                text += head + " " + std::to_string(f);
                head = "";
            }
    }
    return text;
}

std::string placement_lines()
{
    return file_text(tuned(), {});
}

// Each change starts the wait afresh: a key held down or tapped quickly
// gives one write, not one per pixel (each write syncs the disk while the
// window waits: 2 ms on this ext4, far more on a slow or network disk; see
// docs/performance.md), and half a second leaves the other half of the
// promised second for that write to land.
void placement_changed(Uint32 now)
{
    pending = true;
    changed = now;
}

Uint32 placement_wait(Uint32 now)
{
    if (!pending)
        return never_due;
    return time_left(now, changed, placement_quiet);
}

// ---------------------------------------------------------------- reading

// A word longer than this is told as "a word".
static constexpr size_t shown_max = 24;

// Digits with an optional sign.
static bool numeric(word t)
{
    const size_t i = t.len > 0 && (t.s[0] == '+' || t.s[0] == '-') ? 1 : 0;
    if (i == t.len)
        return false;
    for (size_t k = i; k < t.len; k++)
        if (t.s[k] < '0' || t.s[k] > '9')
            return false;
    return true;
}

// The number words[k] after the word "after"; 0, or -1 when there is none or
// it is beyond the limit.
static int value(const std::vector<word> &words, size_t k, const char *after, int *v,
                 const fault &f)
{
    if (k >= words.size() || !numeric(words[k]))
        return refuse(f, "expected a number after \"%s\"", after);
    const word t = words[k];
    long n = 0;
    for (size_t i = t.s[0] == '+' || t.s[0] == '-' ? 1 : 0; i < t.len; i++)
        if (n <= placement_limit)  // stops growing once beyond, so it cannot overflow
            n = n * 10 + (t.s[i] - '0');
    if (n > placement_limit)
        return refuse(f, "a value beyond %d either way", placement_limit);
    *v = int(t.s[0] == '-' ? -n : n);
    return 0;
}

// The first line's words, each followed by how many numbers, and where the
// first of them goes among the offsets.
struct placeword {
    const char *word;
    int values;
    int first;
};
static const placeword placewords[] = {{"body", 2, 0}, {"arms", 1, 2}, {"face", 1, 3}, {"w", 1, 4}};

// Which of placewords t is; 4 if none.
static size_t placeword_of(word t)
{
    size_t w = 0;
    while (w < 4 && !is_word(t, placewords[w].word))
        w++;
    return w;
}

// A word where a field's name should stand: a number there is one too many.
static int not_a_name(const std::vector<word> &words, size_t k, const char *after,
                      const char *names, const fault &f)
{
    if (numeric(words[k]) && after)
        return refuse(f, "a number too many after \"%s\"", after);
    return refuse(f, "%s is none of %s", shown_word(words[k], shown_max).c_str(), names);
}

// The first line: the offsets' fields in any order, each at most once, a
// missing one zero.
static int parse_offsets(const std::vector<word> &words, tuning_value &p, const fault &f)
{
    bool seen[4] = {};
    const char *last = nullptr;
    for (size_t k = 0; k < words.size();) {
        const size_t w = placeword_of(words[k]);
        if (w == 4)
            return not_a_name(words, k, last, "body, arms, face, w", f);
        if (seen[w])
            return refuse(f, "\"%s\" twice", placewords[w].word);
        seen[w] = true;
        last = placewords[w].word;
        for (int n = 0; n < placewords[w].values; n++)
            if (value(words, ++k, last, &p.offsets[size_t(placewords[w].first + n)], f) != 0)
                return -1;
        k++;
    }
    return 0;
}

// "ms MS" at words[k]: frame's duration, duration_min to duration_max.
static int parse_ms(const std::vector<word> &words, size_t k, int *ms, const fault &f)
{
    if (k + 1 >= words.size() || !numeric(words[k + 1]))
        return refuse(f, "expected a number after \"ms\"");
    const word t = words[k + 1];
    long n = 0;
    for (size_t i = t.s[0] == '+' || t.s[0] == '-' ? 1 : 0; i < t.len; i++)
        if (n <= duration_max)  // stops growing once beyond, so it cannot overflow
            n = n * 10 + (t.s[i] - '0');
    if (t.s[0] == '-' || n < duration_min || n > duration_max)
        return refuse(f, "ms %.*s%s is out of %d to %d", int(std::min(t.len, size_t(12))), t.s,
                      t.len > 12 ? "..." : "", duration_min, duration_max);
    *ms = int(n);
    return 0;
}

// "the parts legs, arm-l, arm-r, body, face, feet": the figure's, in drawing order.
static std::string part_list()
{
    std::string list = "the parts";
    for (const part_shape &part : shape().parts)
        list += (&part == &shape().parts[0] ? " " : ", ") + part.name;
    return list;
}

// "the animations run, idle", or that the figure has none by name.
static std::string animation_list()
{
    if (animation(0).name.empty())
        return "no animation of this figure: it has no animation lines";
    std::string list = "none of the animations";
    for (int a = 0; a < animation_count(); a++)
        list += (a ? ", " : " ") + animation(a).name;
    return list;
}

// The animation words[1] names, or -1.
static int animation_named(const std::vector<word> &words)
{
    for (int a = 0; words.size() > 1 && a < animation_count(); a++)
        if (!animation(a).name.empty() && is_word(words[1], animation(a).name.c_str()))
            return a;
    return -1;
}

// "animation NAME": the frame lines after it are that animation's; each once.
static int parse_section(const std::vector<word> &words, int *anim, bool *begun, const fault &f)
{
    if (words.size() < 2)
        return refuse(f, "expected an animation's name after \"animation\"");
    const int a = animation_named(words);
    if (a < 0)
        return refuse(f, "%s is %s", shown_word(words[1], shown_max).c_str(), animation_list().c_str());
    if (words.size() > 2)
        return refuse(f, "%s too many after \"animation\"", shown_word(words[2], shown_max).c_str());
    if (begun[a])
        return refuse(f, "a second line of animation \"%s\"", animation(a).name.c_str());
    begun[a] = true;
    *anim = a;
    return 0;
}

// "frame N  ms MS  PART DX DY ...": the duration and the shifts of frame N
// of animation a, fields in any order, each at most once.
static int parse_frame(const std::vector<word> &words, tuning_value &p, int a, bool *done,
                       const fault &f)
{
    int frame = -1;
    const int nframes = animation(a).frames;
    if (words.size() < 2 || value(words, 1, "frame", &frame, f) != 0 || frame < 0 ||
        frame >= nframes)
        return refuse(f, "expected a frame number 0 to %d after \"frame\"", nframes - 1);
    if (done[frame])
        return refuse(f, "a second line for frame %d", frame);
    done[frame] = true;
    const size_t nparts = shape().parts.size();
    bool seen[parts_max] = {}, timed = false;
    const char *last = "frame";
    for (size_t k = 2; k < words.size();) {
        if (is_word(words[k], "ms")) {
            if (timed)
                return refuse(f, "\"ms\" twice in one line");
            timed = true;
            last = "ms";
            if (parse_ms(words, k, &p.animations[size_t(a)].durations[size_t(frame)], f) != 0)
                return -1;
            k += 2;
            continue;
        }
        size_t part = 0;
        while (part < nparts && !is_word(words[k], shape().parts[part].name.c_str()))
            part++;
        if (part == nparts)
            return not_a_name(words, k, last, part_list().c_str(), f);
        if (seen[part])
            return refuse(f, "\"%s\" twice in one line", shape().parts[part].name.c_str());
        seen[part] = true;
        last = shape().parts[part].name.c_str();
        shift &s = p.animations[size_t(a)].shifts[size_t(frame)][part];
        if (value(words, k + 1, last, &s.dx, f) != 0)
            return -1;
        if (k + 2 >= words.size() || !numeric(words[k + 2]))
            return refuse(f, "\"%s\" has one number: a shift takes two, x and y", last);
        if (value(words, k + 2, last, &s.dy, f) != 0)
            return -1;
        k += 3;
    }
    return 0;
}

// What a line of the text keeps through a save: a comment or blank line
// whole, another its comment; whatever a save writes then reads again.
static size_t kept_bytes(const char *line, const char *eol, const char *end, bool words)
{
    if (words)
        return size_t(eol - comment_of(line, eol));
    return size_t(eol - line) + (eol < end ? 1 : 0);
}

// The placement in the text: its first line, then the frame lines; blank
// lines and comments anywhere, a byte-order mark at the start.
static int parse_placement(const char *text, size_t size, tuning_value &p, char *why, size_t whysize)
{
    p = usual_tuning();
    bool first = false, begun[animations_max] = {}, done[animations_max][frames_max] = {};
    int anim = 0;  // whose frame lines these are: the first's until an animation line
    fault f{why, whysize, 1};
    size_t kept = bom_of(text, size);
    for (const char *q = text + kept, *end = text + size; q < end; f.lineno++) {
        const char *eol = static_cast<const char *>(memchr(q, '\n', size_t(end - q)));
        if (!eol)
            eol = end;
        const std::vector<word> words = split_words(q, eol);
        kept += kept_bytes(q, eol, end, !words.empty());
        q = eol + 1;
        if (words.empty())
            continue;
        const bool frame = is_word(words[0], "frame"), section = is_word(words[0], "animation");
        int rc;
        if ((frame || section) && !first)
            rc = refuse(f, "a%s line before the line of body, arms, face and w", frame ? " frame" : "n animation");
        else if (frame)
            rc = parse_frame(words, p, anim, done[anim], f);
        else if (section)
            rc = parse_section(words, &anim, begun, f);
        else if (first)
            rc = placeword_of(words[0]) < 4 ? refuse(f, "a second placement")
                                            : refuse(f, "expected \"frame\" or a comment");
        else
            rc = parse_offsets(words, p, f);
        if (rc != 0)
            return -1;
        first = true;
    }
    if (kept <= size_t(placement_max_size))
        return 0;  // a file with no placement line (empty, or comments) holds no placement: all zero
    snprintf(why, whysize, "larger than %ld KiB", placement_max_size / 1024);
    return -1;
}

int read_placement(const char *text, size_t size, char *why, size_t whysize)
{
    tuning_value p;
    if (parse_placement(text, size, p, why, whysize) != 0)
        return -1;
    apply(p, false);
    return 0;
}

// What the line [p, end) of a text that reads as a placement is; an
// animation's line sets anim to the animation it names.
static int kind_of(const char *p, const char *end, int &anim)
{
    const std::vector<word> words = split_words(p, end);
    if (words.empty())
        return comment_line;
    if (is_word(words[0], "animation")) {
        anim = animation_named(words);  // read already: one of the figure's
        return section_line;
    }
    if (!is_word(words[0], "frame"))
        return first_line;
    char why[64];
    int frame = 0;
    value(words, 1, "frame", &frame, fault{why, sizeof why, 0});  // read already: one of the frames
    return frame;
}

// The lines of a text that reads as a placement, each as it stands; a
// byte-order mark is a line of its own, without an ending, kept as it is.
static std::vector<textline> lines_of(const char *text, size_t size)
{
    std::vector<textline> lines;
    const size_t bom = bom_of(text, size);
    if (bom)
        lines.push_back({std::string(text, bom), "", comment_line, "", 0});
    int anim = 0;
    for (const char *q = text + bom, *end = text + size; q < end;) {
        const char *eol = static_cast<const char *>(memchr(q, '\n', size_t(end - q)));
        const char *next = eol ? eol + 1 : end;
        if (!eol)
            eol = end;
        else if (eol > q && eol[-1] == '\r')
            eol--;
        const int kind = kind_of(q, eol, anim);
        const std::string tail = kind == comment_line ? "" : std::string(comment_of(q, eol), eol);
        lines.push_back({std::string(q, eol), std::string(eol, next), kind, tail, anim});
        q = next;
    }
    return lines;
}

std::string placement_rewritten(const char *text, size_t size)
{
    tuning_value p;
    char why[160];
    if (parse_placement(text, size, p, why, sizeof why) != 0)
        return placement_lines();
    return file_text(tuned(), lines_of(text, size));
}

// What reading the placement file came to.
enum file_read { file_read_ok, file_missing, file_folder, file_refused };

// The placement file as it stands.
struct ondisk {
    file_read got;
    tuning_value p;                // when it reads
    std::vector<textline> lines;   // when it reads
    std::string text;              // its bytes, when it could be read
    char why[160];                 // why not, when it does not read
};

// Reads the whole file, at most the size limits, into d.text.
static file_read read_small(const char *name, ondisk &d)
{
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        snprintf(d.why, sizeof d.why, "%s", errno == ENOENT || errno == ENOTDIR ? "no such file"
                                            : errno == EACCES ? "permission denied"
                                                              : "can't be opened");
        return errno == ENOENT ? file_missing : file_refused;
    }
    static std::vector<char> buf;
    const long most = placement_max_size + placement_room * animation_count();
    buf.resize(size_t(most) + 1);
    struct stat st = {};
    long len = 0;
    file_read got = file_refused;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        snprintf(d.why, sizeof d.why, "%s", S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a file");
        got = S_ISDIR(st.st_mode) ? file_folder : file_refused;
    } else if (st.st_size > most)
        snprintf(d.why, sizeof d.why, "larger than %ld KiB", placement_max_size / 1024);
    else {
        ssize_t n;
        while ((n = read(fd, buf.data() + len, size_t(most + 1 - len))) > 0)
            len += n;
        if (n < 0)
            snprintf(d.why, sizeof d.why, "can't be read");
        else if (len > most)  // grown since its size was taken
            snprintf(d.why, sizeof d.why, "larger than %ld KiB", placement_max_size / 1024);
        else {
            d.text.assign(buf.data(), size_t(len));
            got = file_read_ok;
        }
    }
    close(fd);
    return got;
}

// The file's text, its placement and its lines, or why it does not read.
static ondisk read_file()
{
    ondisk d{};
    d.got = read_small(placement_file, d);
    if (d.got == file_read_ok && parse_placement(d.text.data(), d.text.size(), d.p, d.why, sizeof d.why) != 0)
        d.got = file_refused;
    if (d.got == file_read_ok)
        d.lines = lines_of(d.text.data(), d.text.size());
    return d;
}

// What was said of a file refused: the same file refused again says nothing.
static std::string refusal(const ondisk &d)
{
    return std::string(d.why) + '\n' + d.text;
}

bool placement_refused()
{
    return !told.empty();
}

std::string placement_why()
{
    return told.substr(0, told.find('\n'));
}

// At start a line goes among the start's own; later it is told, so that
// --desktop shows it in the title.
template <typename... Args>
static void say(bool at_start, const char *format, Args... args)
{
    if (at_start)
        fprintf(stderr, format, args...);
    else
        tell(format, args...);
}

static void say_refused(const ondisk &d, bool at_start)
{
    say(at_start, "Couldn't read %s: %s\n", placement_file, d.why);
    if (at_start)  // the title and the window show it too, with --desktop
        start_note(std::string("Couldn't read ") + placement_file + ": " + d.why);
    told = d.got == file_missing ? "" : refusal(d);
}

static void take(const ondisk &d, bool at_start)
{
    apply(d.p, !at_start);
    saved = d.p;
    told.clear();
    say(at_start, "Placement from %s: %s\n", placement_file, summary(d.p).c_str());
}

// Takes the file's placement, saying so; a file missing at start says nothing.
static void take_file(bool at_start)
{
    const ondisk d = read_file();
    if (at_start && d.got == file_missing)
        return;
    if (d.got != file_read_ok)
        say_refused(d, at_start);
    else
        take(d, at_start);
}

// Whether the file holds what this run last wrote there or took from it,
// with a change of the placement not yet saved.
static bool behind()
{
    if (same_tuning(tuned(), saved))
        return false;
    const ondisk d = read_file();
    return d.got == file_read_ok && same_tuning(d.p, saved);
}

// A change not yet saved (an undo, say) is saved first, so that L takes an
// edit made by hand, never the placement from before that change.
void load_placement()
{
    if (behind())
        flush_placement();
    take_file(false);
}

void start_placement()
{
    saved = usual_tuning();
    take_file(true);
}

// A field both this window and the file changed: "arms: this window's -1
// kept over the file's +1", "frame 3 arm-r: ...", "frame 3 ms: ...", and in
// an animation after the first "idle frame 3 ms: ...".
static std::string conflict_line(const tuning_conflict &c)
{
    static const char *const offset_names[noffsets] = {"body x", "body y", "arms", "face", "w"};
    char mine[48], theirs[48];
    std::string field;
    if (c.frame < 0) {
        field = offset_names[c.which];
        snprintf(mine, sizeof mine, "%+d", c.mine.dx);
        snprintf(theirs, sizeof theirs, "%+d", c.theirs.dx);
    } else if (c.which < 0) {
        field = "frame " + std::to_string(c.frame) + " ms";
        snprintf(mine, sizeof mine, "%d", c.mine.dx);
        snprintf(theirs, sizeof theirs, "%d", c.theirs.dx);
    } else {
        field = "frame " + std::to_string(c.frame) + " " + shape().parts[size_t(c.which)].name;
        snprintf(mine, sizeof mine, "%+d %+d", c.mine.dx, c.mine.dy);
        snprintf(theirs, sizeof theirs, "%+d %+d", c.theirs.dx, c.theirs.dy);
    }
    if (c.frame >= 0 && c.animation > 0)
        field = animation(c.animation).name + " " + field;
    return field + ": this window's " + mine + " kept over the file's " + theirs;
}

// The file changed by another (a window, an editor, a checkout) is merged
// with what this window changed since it last saved or took the file, as
// one step of the undo history; a field both changed keeps this window's
// value, and says so.
static void merge_file(const ondisk &d)
{
    std::vector<tuning_conflict> both;
    const tuning_value merged = merge_tuning(saved, tuned(), d.p, both);
    const size_t shown = both.size() > conflicts_told ? conflicts_told - 1 : both.size();
    for (size_t k = 0; k < shown; k++)
        tell("%s\n", conflict_line(both[k]).c_str());
    if (shown < both.size())
        tell("%zu more fields: this window's kept over the file's\n", both.size() - shown);
    apply(merged, true);
    saved = d.p;
    told.clear();
    tell("Placement from %s: %s\n", placement_file, summary(merged).c_str());
}

// Writes the placement unless the file reads as it already: then its
// bytes, its inode and its time stay as they are. 0, or -1 with errno.
static int write_placement(const ondisk &d, const tuning_value &p)
{
    if (d.got == file_read_ok && same_tuning(d.p, p))
        return 0;
    const std::string text = file_text(p, d.lines);
    return replace_file(placement_file, text.data(), text.size());
}

// Saved quietly, as the placement is as you go; a failure is said once.
static void write_quietly(const ondisk &d)
{
    const int rc = write_placement(d, tuned());
    char cause[160];
    if (rc == 0) {
        saved = tuned();
        told.clear();
    } else if (!failing) {
        save_cause(placement_file, errno, cause, sizeof cause);
        tell("Couldn't save %s\n%s\n", placement_file, cause);
    }
    failing = rc != 0;
}

// Another window's save never comes between this window's reading of the
// file and its writing: each holds the folder's lock across both.
struct folder_lock {
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folder_lock()
    {
        if (fd >= 0)
            flock(fd, LOCK_EX);
    }
    ~folder_lock()
    {
        if (fd >= 0)
            close(fd);
    }
    folder_lock(const folder_lock &) = delete;
    folder_lock &operator=(const folder_lock &) = delete;
};

// The file holding what this run wrote or took, or refused as it was last
// said, is no news. Else it is merged, and what this window holds then is
// saved at once, so that the file and every window on it end with both
// changes.
static void take_news(const ondisk &d)
{
    if (d.got == file_missing)
        told.clear();
    if (d.got == file_missing || (d.got == file_read_ok && same_tuning(d.p, saved) && told.empty()))
        return;
    if (d.got != file_read_ok) {
        if (refusal(d) != told)
            say_refused(d, false);
        return;
    }
    merge_file(d);
    write_quietly(d);
}

void placement_file_changed()
{
    folder_lock lock;
    take_news(read_file());
}

// ---------------------------------------------------------------- saving

// An export writes the placement into the file, merged first with a change
// made there by another, unless the file does not read: then it is kept,
// for the artist to mend. A folder there is tried, and cannot be written.
bool save_placement()
{
    folder_lock lock;
    const ondisk d = read_file();
    if (d.got == file_refused) {
        fprintf(stderr, "Placement: %s\n", summary(tuned()).c_str());
        tell("%s kept: %s; mend it and press L\n", placement_file, d.why);
        told = refusal(d);
        return true;
    }
    if (d.got == file_read_ok && !same_tuning(d.p, saved))
        merge_file(d);
    const tuning_value &now = tuned();
    const int rc = write_placement(d, now);
    char why[160];
    if (rc != 0)
        save_cause(placement_file, errno, why, sizeof why);
    fprintf(stderr, "Placement: %s\n", summary(now).c_str());  // once the file is in place
    if (rc != 0) {
        fprintf(stderr, "Couldn't save %s\n%s\n", placement_file, why);
        file_unsaved(placement_file, why);
    } else {
        file_saved();
        saved = now;
        told.clear();
    }
    failing = rc != 0;
    return rc == 0;
}

// Writes the placement unless the file reads as it already, as this run
// last wrote or took it. A file that does not read (a hand edit with a
// typo) is kept, and said so once; one changed on disk since is merged
// first.
static void save_quietly()
{
    if (same_tuning(tuned(), saved))
        return;
    folder_lock lock;
    const ondisk d = read_file();
    if (d.got == file_refused || d.got == file_folder || (d.got == file_read_ok && !same_tuning(d.p, saved)))
        take_news(d);
    else
        write_quietly(d);
}

void autosave_placement(Uint32 now)
{
    if (pending && placement_wait(now) == 0) {
        pending = false;
        save_quietly();
    }
}

void flush_placement()
{
    pending = false;
    save_quietly();
}
