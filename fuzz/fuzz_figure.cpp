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

// Whatever is wrong with an animation of a shape that was read, or null.
const char *wrong_animation(const figure_shape &s, const animation_shape &a, std::set<std::string> &names)
{
    if (a.frames < 1 || a.frames > frames_max)
        return "frames out of bounds";
    if (s.animations.size() > 1 && (!good_name(a.name) || !names.insert(a.name).second))
        return "an animation's name bad or twice";
    if (a.swayx.size() != size_t(a.frames) || a.swayy.size() != size_t(a.frames))
        return "a sway not of every frame";
    for (int i = 0; i < a.frames; i++)
        if (std::abs(a.swayx[size_t(i)]) > sway_limit || std::abs(a.swayy[size_t(i)]) > sway_limit)
            return "a sway beyond its limit";
    if (a.patterns.size() != s.parts.size() || !a.patterns[size_t(s.body)].empty())
        return "patterns not one a part, or one for the body";
    char why[96];
    for (const std::string &pattern : a.patterns)
        if (!pattern.empty() && (!good_pattern(pattern.c_str(), why, sizeof why) || pattern[0] == '/'))
            return "a part's pattern bad";
    return nullptr;
}

// Whatever is wrong with a shape that was read, or null.
const char *wrong(const figure_shape &s)
{
    if (s.w < side_min || s.w > side_max || s.h < side_min || s.h > side_max)
        return "canvas out of bounds";
    if (s.parts.empty() || s.parts.size() > size_t(parts_max) || s.body < 0 || size_t(s.body) >= s.parts.size())
        return "parts out of bounds";
    if (s.animations.empty() || s.animations.size() > size_t(animations_max))
        return "animations out of bounds";
    std::set<std::string> names;
    for (const animation_shape &a : s.animations)
        if (const char *what = wrong_animation(s, a, names))
            return what;
    names.clear();
    size_t load = 0;
    for (size_t k = 0; k < s.parts.size(); k++) {
        const part_shape &p = s.parts[k];
        if (int(k) == s.body) {
            if (p.tune != tune_body || p.status != 5)
                return "the body is not the body";
            continue;
        }
        if (!good_name(p.name) || !names.insert(p.name).second)
            return "a part's name bad or twice";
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
    for (size_t a = 0; a < s.animations.size(); a++)
        for (int f = 0; f < s.animations[a].frames; f++)
            for (size_t k = 0; k < s.parts.size(); k++)
                change_tuning().animations[a].shifts[size_t(f)][k] = {f - int(k) + int(a), int(k) * 3 - f};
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
