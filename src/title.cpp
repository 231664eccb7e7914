// Title: the window title, which names the frame held and its duration, the
// part chosen, the onion skin, the ground, the placement and, with --desktop,
// a passing message.
#include <cstdio>
#include <cstring>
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
        const shift &s = shifts[size_t(frame)][size_t(part)];
        snprintf(text, sizeof text, "  [%s %+d %+d]", shape().parts[size_t(part)].name.c_str(), s.dx, s.dy);
    } else
        snprintf(text, sizeof text, "  [%s]", shape().parts[size_t(part)].name.c_str());
    return text;
}

// "Tumblix", then the frame held while paused with its duration when it is
// not the usual, the part chosen, the onion skin, the placement when it is
// not all zero, and the message on show:
// "Tumblix  frame 3  150 ms  [arm-r -1 +2]  onion  body +2 -1 ...  saved 13 files".
void show_title()
{
    int now[noffsets];
    current_offsets(now);
    static const int zero[noffsets] = {};
    std::string title = win_title;
    const int frame = frame_on_show();
    if (paused() && frame >= 0) {
        title += "  frame " + std::to_string(frame);
        if (durations[size_t(frame)] != int(frame_period))
            title += "  " + std::to_string(durations[size_t(frame)]) + " ms";
    }
    title += part_text();
    if (onion_on())
        title += "  onion";
    title += ground_title();
    if (memcmp(now, zero, sizeof now) != 0) {
        char text[96];
        placement_text(text, sizeof text, now);
        title += std::string("  ") + text;
    }
    title += title_message();
    if (title == shown)
        return;
    shown = title;
    SDL_WM_SetCaption(title.c_str(), win_title);
}
