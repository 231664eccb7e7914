// Title: the window title, which names the frame held and its duration, the
// part chosen, the onion skin, the ground, the placement and, with --desktop,
// a passing message.
#include <cstdio>
#include <string>

#include "config.h"

static std::string shown = win_title;  // the title on show; the one at start

// The part chosen: paused, with its shift in the frame on show
// ("  [arm-r -1 +2]"); playing, its name alone ("  [arm-r]").
static std::string part_text()
{
    const int part = chosen_part();
    if (part < 0)
        return "";
    char text[64];
    const int frame = frame_on_show();
    if (paused() && frame >= 0) {
        const shift &s = tuned_animation().shifts[size_t(frame)][size_t(part)];
        snprintf(text, sizeof text, "  [%s %+d %+d]", shape().parts[size_t(part)].name.c_str(), s.dx, s.dy);
    } else
        snprintf(text, sizeof text, "  [%s]", shape().parts[size_t(part)].name.c_str());
    return text;
}

// "Tumblix", the animation on show when there are several, then the frame held while paused with its duration when it is
// not the usual, the part chosen, the onion skin, the placement when it is
// not all zero, and the message on show:
// "Tumblix  idle  frame 3  150 ms  [arm-r -1 +2]  onion  body +2 -1 ...  saved 12 files".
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
    if (now != std::array<int, noffsets>{}) {
        char text[96];
        placement_text(text, sizeof text, now.data());
        title += std::string("  ") + text;
    }
    title += title_message();
    if (title == shown)
        return;
    shown = title;
    SDL_WM_SetCaption(title.c_str(), win_title);
}
