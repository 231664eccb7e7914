// Fuzzes the placement file's reader: random bytes as out-placement.txt.
//
// A text that reads is written back and must read again as the same
// placement, written the same way; a text that is refused must leave the
// placement as it was and say why in one plain line naming the file's line.
// A text that reads, with its own placement or another written into it in
// place, must read as that placement, keep its comments (those that end a
// line too) and blank lines byte for byte and in order, and come out the
// same when written into again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config.h"

namespace {

// A placement of its own before each input, so a refusal that changes
// anything shows.
void place_something()
{
    begin_tuning();
    tuning_value &t = change_tuning();
    t.offsets = {3, -4, 5, -6, 7};
    for (int f = 0; f < animation(0).frames; f++)
        for (int k = 0; k < int(shape().parts.size()); k++)
            t.animations[0].shifts[size_t(f)][size_t(k)] = {f == k ? f + 1 : 0, f == k + 1 ? -k - 1 : 0};
    for (int f = 0; f < animation(0).frames; f++)
        t.animations[0].durations[size_t(f)] = f % 3 ? 100 : 20 + 30 * f;
    end_tuning(false);
}

void fail(const char *what, const std::string &text, const char *why)
{
    fprintf(stderr, "%s\ntext written: %s\nwhy: %s\n", what, text.c_str(), why);
    abort();
}

// The comments and blank lines of a text, each as it stands, in order: a
// blank line or a comment line whole, the comment that ends another line
// from its "#" ("#" at the line's start or after a blank begins one).
std::vector<std::string> comments(const std::string &text)
{
    std::vector<std::string> kept;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(from, end - from);
        size_t hash = 0;
        while ((hash = line.find('#', hash)) != std::string::npos && hash > 0 && !strchr(" \t\r\v\f", line[hash - 1]))
            hash++;
        const size_t word = line.find_first_not_of(" \t\r\v\f");
        if (word == std::string::npos || word == hash)  // without the \r of a line ending, as below
            kept.push_back(line.substr(0, line.find_last_not_of('\r') + 1));
        else if (hash != std::string::npos)  // without the \r of a line ending a save may add
            kept.push_back(line.substr(hash, line.find_last_not_of('\r') + 1 - hash));
        from = end + 1;
    }
    return kept;
}

// The current placement written into text in place: it reads as that
// placement, keeps text's comments, and is its own rewriting.
void rewrite(const std::string &text)
{
    const std::string want = placement_lines();
    const std::string got = placement_rewritten(text.data(), text.size());
    char why[256] = "";
    if (read_placement(got.data(), got.size(), why, sizeof why) != 0)
        fail("what was written into the text does not read", got, why);
    if (placement_lines() != want)
        fail("what was written into the text reads as another placement", got, why);
    if (comments(got) != comments(text))
        fail("what was written into the text lost or moved a comment", got, why);
    if (placement_rewritten(got.data(), got.size()) != got)
        fail("what was written into the text changes when written into again", got, why);
}

bool plain_line(const char *s)
{
    for (; *s; s++)
        if (static_cast<unsigned char>(*s) < ' ' || static_cast<unsigned char>(*s) >= 127)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(placement_max_size))
        return 0;
    place_something();
    const std::string before = placement_lines();
    char why[256] = "";
    const char *text = reinterpret_cast<const char *>(data);
    if (read_placement(text, size, why, sizeof why) != 0) {
        if (placement_lines() != before)
            fail("a refused text changed the placement", before, why);
        if (!plain_line(why) || (strncmp(why, "line ", 5) != 0 && strcmp(why, "no placement in it") != 0
                                 && strcmp(why, "larger than 64 KiB") != 0))
            fail("the reason is no plain line naming the file's line", before, why);
        return 0;
    }
    const std::string written = placement_lines();
    const std::string own(text, size);
    rewrite(own);
    if (read_placement(written.data(), written.size(), why, sizeof why) != 0)
        fail("what was written does not read", written, why);
    if (placement_lines() != written)
        fail("what was written reads as another placement", written, why);
    place_something();
    rewrite(own);
    return 0;
}
