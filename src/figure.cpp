// Figure file: the figure's shape (its frames, canvas, parts in drawing order
// and sway), read once at start from figure.txt, or the default shape.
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

static figure_shape current = default_shape();

const figure_shape &shape()
{
    return current;
}

void set_shape(const figure_shape &s)
{
    current = s;
}

figure_shape default_shape()
{
    figure_shape s;
    s.frames = default_frames;
    s.w = default_w;
    s.h = default_h;
    for (const default_part &p : default_parts)
        s.parts.push_back({p.name, p.pattern, p.failure, p.status, p.tune});
    s.body = part_body;
    s.loads.assign(default_loads.begin(), default_loads.end());
    s.swayx.assign(offsetx.begin(), offsetx.end());
    s.swayy.assign(offsety.begin(), offsety.end());
    s.folder = seq_folder;
    return s;
}

// ---------------------------------------------------------------- patterns

// A pattern's text before and after its one conversion, and the digits the
// number takes at least.
struct pattern_parts {
    std::string before, after;
    int digits = 0;
};

// Splits a pattern at its conversion, "%%" read as "%"; false, and why, if
// it has no conversion, more than one, or anything else after a "%".
static bool split_pattern(const char *pattern, pattern_parts &parts, char *why, size_t whysize)
{
    int conversions = 0;
    for (const char *p = pattern; *p; p++) {
        std::string &text = conversions ? parts.after : parts.before;
        if (*p != '%') {
            text += *p;
            continue;
        }
        if (p[1] == '%') {
            text += '%';
            p++;
            continue;
        }
        int digits = 0;
        const char *q = p + 1;
        if (q[0] == '0' && q[1] >= '1' && q[1] <= '9') {
            digits = q[1] - '0';
            q += 2;
        }
        if (*q != 'd') {
            snprintf(why, whysize, "a %% in the pattern that is not %%d, %%0Nd or %%%%");
            return false;
        }
        if (++conversions > 1) {
            snprintf(why, whysize, "more than one %%d in the pattern");
            return false;
        }
        parts.digits = digits;
        p = q;
    }
    if (conversions == 0)
        snprintf(why, whysize, "no %%d in the pattern for the frame's number");
    return conversions == 1;
}

bool good_pattern(const char *pattern, char *why, size_t whysize)
{
    pattern_parts parts;
    return split_pattern(pattern, parts, why, whysize);
}

// The number is put in here, never by printf: the pattern is the user's.
std::string frame_path(const char *pattern, int frame)
{
    pattern_parts parts;
    char why[96];
    if (!split_pattern(pattern, parts, why, sizeof why))
        return pattern;
    std::string number = std::to_string(frame);
    if (int(number.size()) < parts.digits)
        number.insert(0, size_t(parts.digits) - number.size(), '0');
    return parts.before + number + parts.after;
}

// ---------------------------------------------------------------- reading

// A word longer than this is told as "a word": a part's pattern may be long.
static constexpr size_t shown_max = 40;

// words[k] as a whole number within lo..hi, into *v.
static int number(const std::vector<word> &words, size_t k, const char *what, int lo, int hi, int *v,
                  const fault &f)
{
    if (k >= words.size()) {
        std::string before = words[0].text();
        for (size_t i = 1; i < k; i++)
            before += " " + words[i].text();
        return refuse(f, "expected a number after \"%s\"", before.c_str());
    }
    const word &w = words[k];
    const size_t sign = w.s[0] == '+' || w.s[0] == '-' ? 1 : 0;
    long n = 0;
    bool digits = w.len > sign;
    for (size_t i = sign; i < w.len && digits; i++) {
        digits = w.s[i] >= '0' && w.s[i] <= '9';
        if (n <= 100000)  // stops growing once far beyond, so it cannot overflow
            n = n * 10 + (w.s[i] - '0');
    }
    if (!digits)
        return refuse(f, "%s is not a number", shown_word(w, shown_max).c_str());
    if (w.s[0] == '-')
        n = -n;
    if (n < lo || n > hi)
        return refuse(f, "%s %s is out of %d to %d", what, w.text().c_str(), lo, hi);
    *v = int(n);
    return 0;
}

static int no_more(const std::vector<word> &words, size_t k, const fault &f)
{
    if (k < words.size())
        return refuse(f, "%s too many after \"%s\"", shown_word(words[k], shown_max).c_str(), words[0].text().c_str());
    return 0;
}

static bool good_name(const word &w)
{
    if (w.len < 1 || w.len > part_name_max)
        return false;
    for (size_t k = 0; k < w.len; k++)
        if (!((w.s[k] >= 'a' && w.s[k] <= 'z') || (w.s[k] >= '0' && w.s[k] <= '9') || w.s[k] == '-'))
            return false;
    return true;
}

// What a part of a figure file fails with, and which offsets act on it: as
// the default shape's parts of the same name.
static part_shape named_part(const std::string &name, const std::string &pattern)
{
    part_shape p{name, pattern, "Couldn't load " + name, part_status, tune_none};
    for (const default_part &d : default_parts)
        if (name == d.name) {
            p.status = d.status;
            p.tune = d.tune;
        }
    return p;
}

// words[from..to] as the line has them, a tab as a space, shown as shown_word shows one.
static std::string shown_words(const std::vector<word> &words, size_t from, size_t to)
{
    std::string text(words[from].s, size_t(words[to].s + words[to].len - words[from].s));
    bool plain = text.size() <= shown_max;
    for (char &c : text) {
        c = blank(c) ? ' ' : c;
        plain = plain && c >= ' ' && c < 127;
    }
    if (!plain)
        return "a word";
    return "\"" + text + "\"";
}

// A part line of more than three words: a name or a pattern with a space in
// it. The pattern, the last word, has a folder or a conversion; a name never.
static int spaced_part(const std::vector<word> &words, const fault &f)
{
    const size_t last = words.size() - 1;
    const std::string pattern = words[2].text();
    if (pattern.find_first_of("/%.") != std::string::npos)
        return refuse(f, "%s is no pattern: a pattern has no spaces", shown_words(words, 2, last).c_str());
    return refuse(f, "%s is no part's name: a name has no spaces", shown_words(words, 1, last - 1).c_str());
}

static int parse_part(const std::vector<word> &words, figure_shape &s, const fault &f)
{
    if (words.size() < 3)
        return refuse(f, "expected a name and a file pattern after \"part\"");
    char why[96];
    if (words.size() > 3 && !good_pattern(words[2].text().c_str(), why, sizeof why))
        return spaced_part(words, f);
    const word &name = words[1];
    if (is_word(name, "body"))
        return refuse(f, "\"body\" is no part's name: the body has a line of its own");
    // The placement file's frame lines give a frame's duration as "ms".
    if (is_word(name, "ms"))
        return refuse(f, "\"ms\" is no part's name: the placement file gives durations by it");
    if (!good_name(name))
        return refuse(f, "%s is no part's name: 1 to %zu of a-z, 0-9 and -", shown_word(name, shown_max).c_str(),
                      part_name_max);
    for (const part_shape &p : s.parts)
        if (p.name == name.text())
            return refuse(f, "a second part %s", shown_word(name, shown_max).c_str());
    if (s.loads.size() + 1 >= size_t(parts_max))  // room is kept for the body
        return refuse(f, "more than %d parts", parts_max - 1);
    const std::string pattern = words[2].text();
    for (unsigned char c : pattern)
        if (c < ' ' || c == 127)
            return refuse(f, "a control character in the pattern");
    if (pattern[0] == '/')
        return refuse(f, "%s is no pattern: it starts with /, and a pattern is a path from the figure's folder",
                      shown_word(words[2], shown_max).c_str());
    if (!good_pattern(pattern.c_str(), why, sizeof why))
        return refuse(f, "%s", why);
    if (no_more(words, 3, f) != 0)
        return -1;
    s.loads.push_back(int(s.parts.size()));
    s.parts.push_back(named_part(name.text(), pattern));
    return 0;
}

static int parse_sway(const std::vector<word> &words, figure_shape &s, const fault &f)
{
    s.swayx.clear();
    s.swayy.clear();
    for (size_t k = 1; k < words.size(); k++) {
        int v;
        if (number(words, k, "sway", -sway_limit, sway_limit, &v, f) != 0)
            return -1;
        (k % 2 ? s.swayx : s.swayy).push_back(v);
    }
    return 0;
}

// One line of the file, its words; seen counts the keywords met so far.
static int parse_line(const std::vector<word> &words, figure_shape &s, int *seen, const fault &f)
{
    static const char *const keywords[] = {"frames", "size", "part", "body", "sway"};
    size_t k = 0;
    while (k < 5 && !is_word(words[0], keywords[k]))
        k++;
    if (k == 5)
        return refuse(f, "%s is none of frames, size, part, body, sway", shown_word(words[0], shown_max).c_str());
    if (k != 2 && seen[k])
        return refuse(f, "a second \"%s\" line", keywords[k]);
    seen[k]++;
    switch (k) {
    case 0:
        return number(words, 1, "frames", 1, frames_max, &s.frames, f) == 0 ? no_more(words, 2, f) : -1;
    case 1:
        if (number(words, 1, "size", side_min, side_max, &s.w, f) != 0
            || number(words, 2, "size", side_min, side_max, &s.h, f) != 0)
            return -1;
        return no_more(words, 3, f);
    case 2:
        return parse_part(words, s, f);
    case 3:
        s.body = int(s.parts.size());
        s.parts.push_back({"body", "", "", 5, tune_body});
        return no_more(words, 1, f);
    default:
        return parse_sway(words, s, f);
    }
}

int read_shape(const char *text, size_t size, figure_shape &s, char *why, size_t whysize)
{
    s = figure_shape{};
    s.frames = default_frames;
    s.w = default_w;
    s.h = default_h;
    int seen[5] = {}, sway_line = 0;
    fault f{why, whysize, 1};
    for (const char *q = text + bom_of(text, size), *end = text + size; q < end; f.lineno++) {
        const char *eol = static_cast<const char *>(memchr(q, '\n', size_t(end - q)));
        if (!eol)
            eol = end;
        const std::vector<word> words = split_words(q, eol);
        q = eol + 1;
        if (words.empty())
            continue;
        if (is_word(words[0], "sway"))
            sway_line = f.lineno;
        if (parse_line(words, s, seen, f) != 0)
            return -1;
    }
    if (!seen[3])
        return refuse(fault{why, whysize, 0}, "no \"body\" line: where the body is drawn among the parts");
    const size_t frames = size_t(s.frames);
    if (seen[4] && (s.swayx.size() != frames || s.swayy.size() != frames))
        return refuse(fault{why, whysize, sway_line}, "sway has %zu numbers; frames %d needs %zu, x and y a frame",
                      s.swayx.size() + s.swayy.size(), s.frames, 2 * frames);
    if (!seen[4]) {
        s.swayx.assign(frames, 0);
        s.swayy.assign(frames, 0);
    }
    return 0;
}

// ---------------------------------------------------------------- the file

bool figure_file_in(const std::string &folder)
{
    struct stat st;
    return stat((folder + "/" + figure_file).c_str(), &st) == 0;
}

// The text of the figure file at path; 0, 1 when there is no file, or -1 and why.
static int read_figure_file(const char *path, std::string &text, char *why, size_t whysize)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return 1;
        snprintf(why, whysize, "%s", errno == EACCES ? "permission denied" : "can't be opened");
        return -1;
    }
    struct stat st = {};  // read below even when fstat fails
    int rc = -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        snprintf(why, whysize, "%s", S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a file");
    else {
        static char buf[figure_max_size + 1];
        size_t len = 0;
        ssize_t got;
        while ((got = read(fd, buf + len, sizeof buf - len)) > 0)
            len += size_t(got);
        if (got < 0)
            snprintf(why, whysize, "can't be read");
        else if (len > size_t(figure_max_size))
            snprintf(why, whysize, "larger than %ld KiB", figure_max_size / 1024);
        else {
            text.assign(buf, len);
            rc = 0;
        }
    }
    close(fd);
    return rc;
}

int take_shape()
{
    std::string text;
    char why[192];
    int rc = read_figure_file(figure_file, text, why, sizeof why);
    if (rc > 0)
        return 0;  // no figure file: the default shape
    figure_shape s;
    if (rc == 0)
        rc = read_shape(text.data(), text.size(), s, why, sizeof why);
    if (rc != 0) {
        tell("Couldn't read %s: %s\n", figure_file, why);
        return shape_status;
    }
    set_shape(s);
    return 0;
}

bool shape_in(const std::string &folder, figure_shape &s)
{
    std::string text;
    char why[192];
    return read_figure_file((folder + "/" + figure_file).c_str(), text, why, sizeof why) == 0
           && read_shape(text.data(), text.size(), s, why, sizeof why) == 0;
}
