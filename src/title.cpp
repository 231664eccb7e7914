// Title: the window title, which names the frame held and its duration, the
// part chosen, the onion skin, the ground, the placement and, with --desktop,
// a passing message.
#include <cstdio>
#include <string>
#include <vector>

#include "config.h"

static std::string shown = win_title;  // the title on show; the one at start

std::string chosen_part_text(int frame)
{
    const int part = chosen_part();
    const shift &s = tuned_animation().shifts[size_t(frame)][size_t(part)];
    char text[64];
    snprintf(text, sizeof text, "[%s %+d %+d]", shape().parts[size_t(part)].name.c_str(), s.dx, s.dy);
    return text;
}

// The part chosen: paused, with its shift in the frame on show
// ("  [arm-r -1 +2]"); playing, its name alone ("  [arm-r]").
static std::string part_text()
{
    const int part = chosen_part();
    if (part < 0)
        return "";
    const int frame = frame_on_show();
    if (paused() && frame >= 0)
        return "  " + chosen_part_text(frame);
    return "  [" + shape().parts[size_t(part)].name + "]";
}

// Whether some part of the figure is moved by offsets of this kind.
static bool acting(tuning t)
{
    for (const part_shape &part : shape().parts)
        if (part.tune == t)
            return true;
    return false;
}

// The offsets acting on some part of the figure: "body +2 -1", "arms -3",
// "face +1", "w -2"; a figure without arms has no "arms" and no "w".
std::vector<std::string> offset_items()
{
    const std::array<int, noffsets> &v = tuned().offsets;
    const bool arms = acting(tune_arml) || acting(tune_armr);
    std::vector<std::string> items;
    char text[48];
    if (acting(tune_body)) {
        snprintf(text, sizeof text, "body %+d %+d", v[offset_bodyx], v[offset_bodyy]);
        items.push_back(text);
    }
    if (arms) {
        snprintf(text, sizeof text, "arms %+d", v[offset_arms]);
        items.push_back(text);
    }
    if (acting(tune_face)) {
        snprintf(text, sizeof text, "face %+d", v[offset_face]);
        items.push_back(text);
    }
    if (arms) {
        snprintf(text, sizeof text, "w %+d", v[offset_w]);
        items.push_back(text);
    }
    return items;
}

// "Tumblix", the animation on show when there are several, then the frame
// held while paused with its duration when it is not the usual, the part
// chosen, the onion skin, the offsets acting on the figure when the placement
// is not all zero, the message on show, and last, while the placement file
// does not read, that tuning is not saved:
// "Tumblix  idle  frame 3  150 ms  [arm-r -1 +2]  onion  body +2 -1 ...  saved 13 files  (not saved)".
void show_title()
{
    const std::array<int, noffsets> &now = tuned().offsets;
    std::string title = win_title + animation_title();
    const int frame = frame_on_show();
    if (paused() && frame >= 0) {
        title += "  frame " + std::to_string(frame);
        const int ms = tuned_animation().durations[size_t(frame)];
        if (ms != int(frame_period))
            title += "  " + std::to_string(ms) + " ms";
    }
    title += part_text();
    if (onion_on())
        title += "  onion";
    title += ground_title();
    if (now != std::array<int, noffsets>{})
        for (const std::string &item : offset_items())
            title += "  " + item;
    title += title_message();
    if (placement_refused())
        title += "  (not saved)";
    if (title == shown)
        return;
    shown = title;
    SDL_WM_SetCaption(title.c_str(), win_title);
}
