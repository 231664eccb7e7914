// Fuzzes the figure file's reader: random bytes as figure.txt.
//
// A text that is refused must say why in one plain line naming the file's
// line (or what the whole file lacks). A text that reads must give a shape
// within the program's limits: frames, canvas, parts with good names and
// patterns, the body once, a sway for every frame; and a placement of that
// shape, every part shifted in every frame, must be written and read back as
// itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "config.h"

namespace {

void fail(const char *what, const std::string &text, const char *why)
{
    fprintf(stderr, "%s\ntext: %s\nwhy: %s\n", what, text.c_str(), why);
    abort();
}

bool plain_line(const char *s)
{
    for (; *s; s++)
        if (static_cast<unsigned char>(*s) < ' ' || static_cast<unsigned char>(*s) >= 127)
            return false;
    return true;
}

bool good_name(const std::string &name)
{
    if (name.empty() || name.size() > part_name_max || name == "body")
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

// Whatever is wrong with a shape that was read, or null.
const char *wrong(const figure_shape &s)
{
    if (s.frames < 1 || s.frames > frames_max || s.w < side_min || s.w > side_max || s.h < side_min
        || s.h > side_max)
        return "frames or canvas out of bounds";
    if (s.parts.empty() || s.parts.size() > size_t(parts_max) || s.body < 0 || size_t(s.body) >= s.parts.size())
        return "parts out of bounds";
    if (s.swayx.size() != size_t(s.frames) || s.swayy.size() != size_t(s.frames))
        return "a sway not of every frame";
    for (int i = 0; i < s.frames; i++)
        if (std::abs(s.swayx[size_t(i)]) > sway_limit || std::abs(s.swayy[size_t(i)]) > sway_limit)
            return "a sway beyond its limit";
    std::set<std::string> names;
    size_t load = 0;
    char why[96];
    for (size_t k = 0; k < s.parts.size(); k++) {
        const part_shape &p = s.parts[k];
        if (int(k) == s.body) {
            if (p.tune != tune_body || !p.pattern.empty() || p.status != 5)
                return "the body is not the body";
            continue;
        }
        if (!good_name(p.name) || !names.insert(p.name).second)
            return "a part's name bad or twice";
        if (!good_pattern(p.pattern.c_str(), why, sizeof why) || p.pattern[0] == '/')
            return "a part's pattern bad";
        if (p.status < 2 || p.status > 4 || p.tune == tune_body)
            return "a part's status or offsets bad";
        if (load >= s.loads.size() || s.loads[load++] != int(k))
            return "the loading order is not the file's";
    }
    return load == s.loads.size() ? nullptr : "a load that is no part";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(figure_max_size))
        return 0;
    const char *text = reinterpret_cast<const char *>(data);
    const std::string own(text, size);
    figure_shape s;
    char why[256] = "";
    if (read_shape(text, size, s, why, sizeof why) != 0) {
        if (!plain_line(why) || (strncmp(why, "line ", 5) != 0 && strncmp(why, "no \"body\" line", 14) != 0))
            fail("the reason is no plain line naming the file's line", own, why);
        return 0;
    }
    if (const char *what = wrong(s))
        fail(what, own, "");
    set_shape(s);
    begin_tuning();
    for (int f = 0; f < s.frames; f++)
        for (size_t k = 0; k < s.parts.size(); k++)
            change_tuning().animations[0].shifts[size_t(f)][k] = {f - int(k), int(k) * 3 - f};
    end_tuning(false);
    const std::string written = placement_lines();
    begin_tuning();
    change_tuning() = usual_tuning();
    end_tuning(false);
    if (read_placement(written.data(), written.size(), why, sizeof why) != 0)
        fail("the shape's placement does not read", written, why);
    if (placement_lines() != written)
        fail("the shape's placement reads as another", written, why);
    begin_tuning();
    change_tuning() = usual_tuning();
    end_tuning(false);
    set_shape(default_shape());
    return 0;
}
