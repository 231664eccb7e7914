// Outline: the chosen part's box marked on the window in runs of black and
// white, so it shows on every ground and every art; drawn onto the window
// after the frame, never into a frame, the onion skin or an export.
#include <algorithm>

#include "config.h"

// Screen pixels of one side, from a to b inclusive along it, at c across it;
// each pixel black where (x + y) / outline_run is even, else white, so the
// runs march round the corners unbroken. Clipped to the picture (w x h).
static void draw_side(SDL_Surface *screen, bool across, int a, int b, int c, int w, int h)
{
    const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    const int len = across ? h : w;  // the extent along the side
    if (c < 0 || c >= (across ? w : h))
        return;
    a = std::max(a, 0);
    b = std::min(b, len - 1);
    while (a <= b) {
        const int run = std::min(b, a + outline_run - 1 - (a + c) % outline_run);
        const Uint32 colour = (a + c) / outline_run % 2 ? white : black;
        SDL_Rect r = across ? SDL_Rect{Sint16(c), Sint16(a), 1, Uint16(run - a + 1)}
                            : SDL_Rect{Sint16(a), Sint16(c), Uint16(run - a + 1), 1};
        SDL_FillRect(screen, &r, colour);
        a = run + 1;
    }
}

// For a box of figure pixels x0..x1, y0..y1, the columns k·x0 − 1 and
// k·(x1 + 1) and the rows k·y0 − 1 and k·(y1 + 1): just outside it.
void draw_outline(SDL_Surface *screen, int zoom, int frame)
{
    SDL_Rect box;
    if (!screen || chosen_part() < 0 || !part_box(frame, chosen_part(), box))
        return;
    const int w = std::min(screen->w, shape().w * zoom), h = std::min(screen->h, shape().h * zoom);
    const int left = zoom * box.x - 1, right = zoom * (box.x + box.w);
    const int top = zoom * box.y - 1, bottom = zoom * (box.y + box.h);
    draw_side(screen, false, left, right, top, w, h);
    draw_side(screen, false, left, right, bottom, w, h);
    draw_side(screen, true, top, bottom, left, w, h);
    draw_side(screen, true, top, bottom, right, w, h);
}
