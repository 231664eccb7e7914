// Placement: the five tuning offsets and each part's shift in each frame; the
// placement file that keeps them, written with each export and as you go,
// read at start and by the placement key.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config.h"

// Everything the placement file holds.
struct placement {
    std::array<int, noffsets> v;  // bgoffx, bgoffy, armoffy, faceoffy, armw
    std::array<std::array<shift, parts_max>, frames_max> s;  // the shape's frames and parts; zero beyond
    std::array<int, frames_max> ms = [] {
        std::array<int, frames_max> usual;
        usual.fill(frame_period);
        return usual;
    }();
};

static placement saved{};     // what the file holds, as far as this run knows
static bool pending;          // a change not yet looked at by the saver
static Uint32 changed;        // when the last change came
static bool failing;          // a failed save said so; quiet until one succeeds
static std::string told;      // the file refused, as last said: why, then its text; "" if it read

void placement_text(char *buf, size_t size, const int *v)
{
    snprintf(buf, size, "body %+d %+d  arms %+d  face %+d  w %+d", v[0], v[1], v[2], v[3], v[4]);
}

void current_offsets(int *v)
{
    for (size_t k = 0; k < noffsets; k++)
        v[k] = *tuneoffsets[k];
}

static placement current()
{
    placement p;
    current_offsets(p.v.data());
    p.s = shifts;
    p.ms = durations;
    return p;
}

static void apply(const placement &p)
{
    for (size_t k = 0; k < noffsets; k++)
        *tuneoffsets[k] = p.v[k];
    shifts = p.s;
    durations = p.ms;
}

static bool same(const placement &a, const placement &b)
{
    static_assert(sizeof(placement) == sizeof(int) * (noffsets + frames_max * parts_max * 2 + frames_max),
                  "no padding");
    return memcmp(&a, &b, sizeof a) == 0;
}

// Whether frame f has a line of its own: a shift, or a duration not the usual.
static bool shifted(const placement &p, int f)
{
    if (p.ms[size_t(f)] != int(frame_period))
        return true;
    for (const shift &s : p.s[size_t(f)])
        if (s.dx != 0 || s.dy != 0)
            return true;
    return false;
}

// The offsets' line: "body +2 -1  arms -3  face +1  w -2".
static std::string offsets_line(const placement &p)
{
    char buf[96];
    placement_text(buf, sizeof buf, p.v.data());
    return buf;
}

// Frame f's line, "frame 3  ms 150  arm-r -1 +2  face +0 -1": its duration
// when not the usual, then its parts in drawing order; "" when the frame
// needs none.
static std::string frame_line(const placement &p, int f)
{
    std::string fields;
    if (p.ms[size_t(f)] != int(frame_period))
        fields += "  ms " + std::to_string(p.ms[size_t(f)]);
    for (size_t k = 0; k < shape().parts.size(); k++) {
        const shift &s = p.s[size_t(f)][k];
        if (s.dx == 0 && s.dy == 0)
            continue;
        char buf[64];
        snprintf(buf, sizeof buf, "  %s %+d %+d", shape().parts[k].name.c_str(), s.dx, s.dy);
        fields += buf;
    }
    return fields.empty() ? "" : "frame " + std::to_string(f) + fields;
}

// What a line of a placement file is: a comment or a blank line, the
// offsets' line, or the line of frame N (N itself, within the shape's frames).
constexpr int comment_line = -2, first_line = -1;

// A line of a file's text as it stands: its text, its ending ("\n", "\r\n",
// or "" for a last line without one), what it is, and the comment that ends a
// line of the placement, with the blanks before it.
struct textline {
    std::string body, end;
    int kind;
    std::string tail;
};

// The line as p has it, with its ending: a comment as it stands, the
// offsets' line and a frame line written anew before their comment; "" for a
// frame line no longer needed, unless a comment ends it.
static std::string rewritten(const placement &p, const textline &l)
{
    if (l.kind == comment_line)
        return l.body + l.end;
    std::string line = l.kind == first_line ? offsets_line(p) : frame_line(p, l.kind);
    if (line.empty() && !l.tail.empty())
        line = "frame " + std::to_string(l.kind);
    return line.empty() ? "" : line + l.tail + l.end;
}

// The frame lines p needs below frame `below` that are not listed yet,
// frames ascending; listed from then on.
static std::string new_frame_lines(const placement &p, bool *listed, int below, const std::string &eol)
{
    std::string text;
    for (int f = 0; f < below; f++) {
        const std::string line = listed[f] ? "" : frame_line(p, f);
        listed[f] = true;
        if (!line.empty())
            text += line + eol;
    }
    return text;
}

// For each line, the frame whose line it leads to: a frame line's own, or
// that of the frame line right below a run of comments (no blank line
// between), which belong to it; -1 for the others.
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

// The file's text is the artist's: its comments and blank lines stay where
// they stand, byte for byte; the offsets' line and the frame lines are
// rewritten in place; a frame line no longer needed goes (unless a comment
// ends it), and a new one goes above the first frame line of a higher frame (above its comments), else
// after the last frame line (or after the offsets' line when there is
// none), ended as the text's first line is. No lines at all (no file) give
// the offsets' line and the frame lines alone.
static std::string file_text(const placement &p, std::vector<textline> lines)
{
    if (lines.empty())
        lines.push_back({"", "\n", first_line, ""});
    bool listed[frames_max] = {};
    size_t last = 0;  // the last line of the placement
    std::string eol;  // the text's own line ending
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].kind >= 0)
            listed[lines[i].kind] = true;
        if (lines[i].kind != comment_line)
            last = i;
        if (eol.empty())
            eol = lines[i].end;
    }
    if (eol.empty())
        eol = "\n";
    const std::vector<int> led = frames_led(lines);
    std::string text;
    for (size_t i = 0; i < lines.size(); i++) {
        if (led[i] >= 0)
            text += new_frame_lines(p, listed, led[i], eol);
        text += rewritten(p, lines[i]);
        const std::string added = i == last ? new_frame_lines(p, listed, shape().frames, eol) : "";
        if (!added.empty() && !text.empty() && text.back() != '\n')
            text += eol;  // after a last line that had no ending
        text += added;
    }
    return text;
}

// The words of the Placement lines: the first line, and "  frames 3 5"
// naming the frames with a shift or a duration of their own.
static std::string summary(const placement &p)
{
    char buf[96];
    placement_text(buf, sizeof buf, p.v.data());
    std::string text = buf;
    const char *head = "  frames";
    for (int f = 0; f < shape().frames; f++)
        if (shifted(p, f)) {
            text += head;
            text += " " + std::to_string(f);
            head = "";
        }
    return text;
}

std::string placement_lines()
{
    return file_text(current(), {});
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
static int parse_offsets(const std::vector<word> &words, placement &p, const fault &f)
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
            if (value(words, ++k, last, &p.v[size_t(placewords[w].first + n)], f) != 0)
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

// "frame N  ms MS  PART DX DY ...": the duration and the shifts of frame N,
// fields in any order, each at most once.
static int parse_frame(const std::vector<word> &words, placement &p, bool *done,
                       const fault &f)
{
    int frame = -1;
    const int nframes = shape().frames;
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
            if (parse_ms(words, k, &p.ms[size_t(frame)], f) != 0)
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
        shift &s = p.s[size_t(frame)][part];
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
static int parse_placement(const char *text, size_t size, placement &p, char *why, size_t whysize)
{
    p = placement{};
    bool first = false, done[frames_max] = {};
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
        const bool frame = is_word(words[0], "frame");
        int rc;
        if (frame && !first)
            rc = refuse(f, "a frame line before the line of body, arms, face and w");
        else if (frame)
            rc = parse_frame(words, p, done, f);
        else if (first)
            rc = placeword_of(words[0]) < 4 ? refuse(f, "a second placement")
                                            : refuse(f, "expected \"frame\" or a comment");
        else
            rc = parse_offsets(words, p, f);
        if (rc != 0)
            return -1;
        first = true;
    }
    if (kept > size_t(placement_max_size))
        snprintf(why, whysize, "larger than %ld KiB", placement_max_size / 1024);
    else if (!first)
        snprintf(why, whysize, "no placement in it");
    return first && kept <= size_t(placement_max_size) ? 0 : -1;
}

int read_placement(const char *text, size_t size, char *why, size_t whysize)
{
    placement p;
    if (parse_placement(text, size, p, why, whysize) != 0)
        return -1;
    apply(p);
    return 0;
}

// What the line [p, end) of a text that reads as a placement is.
static int kind_of(const char *p, const char *end)
{
    const std::vector<word> words = split_words(p, end);
    if (words.empty())
        return comment_line;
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
        lines.push_back({std::string(text, bom), "", comment_line, ""});
    for (const char *q = text + bom, *end = text + size; q < end;) {
        const char *eol = static_cast<const char *>(memchr(q, '\n', size_t(end - q)));
        const char *next = eol ? eol + 1 : end;
        if (!eol)
            eol = end;
        else if (eol > q && eol[-1] == '\r')
            eol--;
        const int kind = kind_of(q, eol);
        const std::string tail = kind == comment_line ? "" : std::string(comment_of(q, eol), eol);
        lines.push_back({std::string(q, eol), std::string(eol, next), kind, tail});
        q = next;
    }
    return lines;
}

std::string placement_rewritten(const char *text, size_t size)
{
    placement p;
    char why[160];
    if (parse_placement(text, size, p, why, sizeof why) != 0)
        return placement_lines();
    return file_text(current(), lines_of(text, size));
}

// What reading the placement file came to.
enum file_read { file_read_ok, file_missing, file_folder, file_refused };

// The placement file as it stands.
struct ondisk {
    file_read got;
    placement p;                   // when it reads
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
    static char buf[placement_max_size + placement_room + 1];
    const long most = placement_max_size + placement_room;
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
        while ((n = read(fd, buf + len, size_t(most + 1 - len))) > 0)
            len += n;
        if (n < 0)
            snprintf(d.why, sizeof d.why, "can't be read");
        else if (len > most)  // grown since its size was taken
            snprintf(d.why, sizeof d.why, "larger than %ld KiB", placement_max_size / 1024);
        else {
            d.text.assign(buf, size_t(len));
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
    apply(d.p);
    saved = d.p;
    told.clear();
    show_title();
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
    if (!pending)
        return false;
    const ondisk d = read_file();
    return d.got == file_read_ok && same(d.p, saved);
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
    take_file(true);
}

// A change on disk made by another (a window, an editor, a checkout) is
// taken as L takes it, as one step of the undo history; the file holding
// what this run wrote or took, or refused as it was last said, is no news.
static void take_news(const ondisk &d, Uint32 now)
{
    if (d.got == file_missing)
        told.clear();
    if (d.got == file_missing || (d.got == file_read_ok && same(d.p, saved) && told.empty()))
        return;
    if (d.got != file_read_ok) {
        if (refusal(d) != told)
            say_refused(d, false);
        return;
    }
    begin_change();
    take(d, false);
    end_change(now);
}

void placement_file_changed(Uint32 now)
{
    take_news(read_file(), now);
}

// ---------------------------------------------------------------- saving

// Writes text unless the file holds it already: then its bytes, its inode
// and its time stay as they are.
static int write_text(const ondisk &d, const std::string &text)
{
    if (d.got == file_read_ok && d.text == text)
        return 0;
    return replace_file(placement_file, text.data(), text.size());
}

// An export writes the placement into the file, unless the file does not
// read: then it is kept, for the artist to mend. A folder there is tried,
// and cannot be written.
bool save_placement()
{
    const placement now = current();
    const ondisk d = read_file();
    if (d.got == file_refused) {
        fprintf(stderr, "Placement: %s\n", summary(now).c_str());
        tell("%s kept: %s; mend it and press L\n", placement_file, d.why);
        told = refusal(d);
        return true;
    }
    const int rc = write_text(d, file_text(now, d.lines));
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

// Writes the placement unless the file holds it already, as this run last
// wrote or took it. A file that does not read (a hand edit with a typo) is
// kept, and said so once; one changed on disk since is taken, not written
// over.
static void save_quietly(Uint32 ticks)
{
    const placement now = current();
    if (same(now, saved))
        return;
    const ondisk d = read_file();
    if (d.got == file_refused || d.got == file_folder || (d.got == file_read_ok && !same(d.p, saved))) {
        take_news(d, ticks);
        return;
    }
    const int rc = write_text(d, file_text(now, d.lines));
    char cause[160];
    if (rc == 0) {
        saved = now;
        told.clear();
    } else if (!failing) {
        save_cause(placement_file, errno, cause, sizeof cause);
        tell("Couldn't save %s\n%s\n", placement_file, cause);
    }
    failing = rc != 0;
}

void autosave_placement(Uint32 now)
{
    if (pending && placement_wait(now) == 0) {
        pending = false;
        save_quietly(now);
    }
}

void flush_placement()
{
    pending = false;
    save_quietly(SDL_GetTicks());
}
