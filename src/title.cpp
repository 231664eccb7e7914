// Title: the window title, which names the frame held, the onion skin and
// the placement.
#include <cstring>
#include <string>

#include "config.h"

static std::string shown = win_title;  // the title on show; the one at start

// "Tumblix", then the frame held while paused, the onion skin, and the
// placement when it is not all zero: "Tumblix  frame 3  onion  body +2 -1 ...".
void show_title()
{
    int now[5];
    current_offsets(now);
    static const int zero[5] = {};
    std::string title = win_title;
    if (paused() && frame_on_show() >= 0)
        title += "  frame " + std::to_string(frame_on_show());
    if (onion_on())
        title += "  onion";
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
