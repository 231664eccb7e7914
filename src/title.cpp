// Title: the window title, which names the frame held and its duration, the
// part chosen, the onion skin, the ground, the placement and, with --desktop,
// a passing message.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
    int v[noffsets];
    current_offsets(v);
    const bool arms = acting(tune_arml) || acting(tune_armr);
    std::vector<std::string> items;
    char text[48];
    if (acting(tune_body)) {
        snprintf(text, sizeof text, "body %+d %+d", v[0], v[1]);
        items.push_back(text);
    }
    if (arms) {
        snprintf(text, sizeof text, "arms %+d", v[2]);
        items.push_back(text);
    }
    if (acting(tune_face)) {
        snprintf(text, sizeof text, "face %+d", v[3]);
        items.push_back(text);
    }
    if (arms) {
        snprintf(text, sizeof text, "w %+d", v[4]);
        items.push_back(text);
    }
    return items;
}

// "Tumblix", then the frame held while paused with its duration when it is
// not the usual, the part chosen, the onion skin, the offsets acting on the
// figure when the placement is not all zero, the message on show, and last,
// while the placement file does not read, that tuning is not saved:
// "Tumblix  frame 3  150 ms  [arm-r -1 +2]  onion  body +2 -1 ...  saved 12 files  (not saved)".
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
    if (memcmp(now, zero, sizeof now) != 0)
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
