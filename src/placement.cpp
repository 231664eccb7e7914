// Placement: the five tuning offsets, printed and saved with each export, and
// read back from the placement file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config.h"

// The offsets in the order the placement names them.
static int *const offsets[5] = {&bgoffx, &bgoffy, &armoffy, &faceoffy, &armw};

void placement_text(char *buf, size_t size, const int *v)
{
    snprintf(buf, size, "body %+d %+d  arms %+d  face %+d  w %+d", v[0], v[1], v[2], v[3], v[4]);
}

void current_offsets(int *v)
{
    for (int k = 0; k < 5; k++)
        v[k] = *offsets[k];
}

// Saving as you go is still to come: nothing to do yet.
void placement_changed(Uint32)
{
}

void save_placement()
{
    int now[5];
    current_offsets(now);
    char text[96];
    placement_text(text, sizeof text, now);
    char line[128];
    const int len = snprintf(line, sizeof line, "%s\n", text);
    const int rc = replace_file(placement_file, line, size_t(len));
    char why[128] = "";
    if (rc != 0)
        cause_text(errno, why, sizeof why);
    fprintf(stderr, "Placement: %s\n", text);  // once the file is in place
    if (rc != 0) {
        fprintf(stderr, "Couldn't save %s\n", placement_file);
        file_unsaved(placement_file, why);
    } else
        file_saved();
}

// The placement file's words, each followed by how many numbers.
struct placeword {
    const char *word;
    int values;
};
static const placeword placewords[] = {{"body", 2}, {"arms", 1}, {"face", 1}, {"w", 1}};

static bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The next run of non-blank characters from p up to end: [*from, p).
static size_t next_token(const char *&p, const char *end, const char **from)
{
    while (p < end && blank(*p))
        p++;
    *from = p;
    while (p < end && !blank(*p))
        p++;
    return size_t(p - *from);
}

// A number with an optional sign; false when the token is none, or beyond the limit.
static bool parse_value(const char *s, size_t len, int *value, bool *toofar)
{
    size_t i = len > 0 && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (i == len)
        return false;
    long v = 0;
    for (size_t k = i; k < len; k++) {
        if (s[k] < '0' || s[k] > '9')
            return false;
        if (v <= placement_limit)  // stops growing once beyond, so it cannot overflow
            v = v * 10 + (s[k] - '0');
    }
    *toofar = v > placement_limit;
    *value = int(s[0] == '-' ? -v : v);
    return !*toofar;
}

// One placement line into v; 0, or -1 with what is wrong in why.
static int parse_line(const char *p, const char *end, int lineno, int *v, char *why, size_t size)
{
    int k = 0;
    const char *tok;
    size_t len;
    for (const placeword &w : placewords) {
        len = next_token(p, end, &tok);
        if (len != strlen(w.word) || memcmp(tok, w.word, len) != 0) {
            snprintf(why, size, "line %d: expected \"%s\"", lineno, w.word);
            return -1;
        }
        for (int n = 0; n < w.values; n++, k++) {
            bool toofar = false;
            len = next_token(p, end, &tok);
            if (!parse_value(tok, len, &v[k], &toofar)) {
                if (toofar)
                    snprintf(why, size, "line %d: a value beyond %d either way", lineno,
                             placement_limit);
                else
                    snprintf(why, size, "line %d: expected a number after \"%s\"", lineno,
                             w.word);
                return -1;
            }
        }
    }
    if (next_token(p, end, &tok) != 0) {
        snprintf(why, size, "line %d: more after the placement", lineno);
        return -1;
    }
    return 0;
}

// The placement in the text: the one line that is neither blank nor a comment.
static int parse_placement(const char *text, size_t size, int *v, char *why, size_t whysize)
{
    bool found = false;
    int lineno = 1;
    for (const char *p = text, *end = text + size; p < end; lineno++) {
        const char *eol = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
        if (!eol)
            eol = end;
        const char *q = p;
        while (q < eol && blank(*q))
            q++;
        if (q < eol && *q != '#') {
            if (found) {
                snprintf(why, whysize, "line %d: a second placement", lineno);
                return -1;
            }
            if (parse_line(q, eol, lineno, v, why, whysize) != 0)
                return -1;
            found = true;
        }
        p = eol + 1;
    }
    if (!found)
        snprintf(why, whysize, "no placement in it");
    return found ? 0 : -1;
}

// Reads the whole file, at most the size limit; its length, or -1 with why.
static long read_small(const char *name, char *buf, char *why, size_t whysize)
{
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        snprintf(why, whysize, "%s", errno == ENOENT || errno == ENOTDIR ? "no such file"
                                     : errno == EACCES                   ? "permission denied"
                                                                         : "can't be opened");
        return -1;
    }
    struct stat st;
    long len = 0;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        snprintf(why, whysize, "%s", S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a file");
    else if (st.st_size > placement_max_size)
        snprintf(why, whysize, "larger than %ld KiB", placement_max_size / 1024);
    else {
        ssize_t got;
        while ((got = read(fd, buf + len, size_t(placement_max_size + 1 - len))) > 0)
            len += got;
        if (got < 0)
            snprintf(why, whysize, "can't be read");
        else if (len > placement_max_size)  // grown since its size was taken
            snprintf(why, whysize, "larger than %ld KiB", placement_max_size / 1024);
        else {
            close(fd);
            return len;
        }
    }
    close(fd);
    return -1;
}

void load_placement()
{
    static char buf[placement_max_size + 1];
    char why[128];
    int v[5];
    const long len = read_small(placement_file, buf, why, sizeof why);
    if (len < 0 || parse_placement(buf, size_t(len), v, why, sizeof why) != 0) {
        tell("Couldn't read %s: %s\n", placement_file, why);
        return;
    }
    for (int k = 0; k < 5; k++)
        *offsets[k] = v[k];
    show_title();
    char text[96];
    placement_text(text, sizeof text, v);
    tell("Placement from %s: %s\n", placement_file, text);
}
