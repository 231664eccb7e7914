// Words: the lines of the program's own text files (the placement file,
// figure.txt) split into words, and a fault told by its line.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "config.h"

bool is_word(const word &w, const char *text)
{
    return w.len == strlen(text) && memcmp(w.s, text, w.len) == 0;
}

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A "#" at the line's start or after a blank begins a comment, so a "#"
// inside a word (a file name, say) is part of it.
const char *comment_of(const char *p, const char *end)
{
    for (const char *q = p; q < end; q++)
        if (*q == '#' && (q == p || blank(q[-1]))) {
            while (q > p && blank(q[-1]))
                q--;
            return q;
        }
    return end;
}

std::vector<word> split_words(const char *p, const char *end)
{
    std::vector<word> words;
    end = comment_of(p, end);
    while (p < end) {
        while (p < end && blank(*p))
            p++;
        const char *from = p;
        while (p < end && !blank(*p))
            p++;
        if (p > from)
            words.push_back({from, size_t(p - from)});
    }
    return words;
}

size_t bom_of(const char *text, size_t size)
{
    return size >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

std::string shown_word(const word &w, size_t longest)
{
    bool plain = w.len <= longest;
    for (size_t k = 0; k < w.len && plain; k++)
        plain = w.s[k] > ' ' && w.s[k] < 127;
    return plain ? "\"" + w.text() + "\"" : std::string("a word");
}

int refuse(const fault &f, const char *format, ...)
{
    const int n = f.lineno > 0 ? snprintf(f.why, f.size, "line %d: ", f.lineno) : 0;
    va_list args;
    va_start(args, format);
    if (n >= 0 && size_t(n) < f.size)
        vsnprintf(f.why + n, f.size - size_t(n), format, args);
    va_end(args);
    return -1;
}
