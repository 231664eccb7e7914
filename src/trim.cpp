// Trim: the part of the frames a sheet needs, the smallest rectangle that
// holds every visible pixel of all eight, so every frame keeps one size.
#include <algorithm>
#include <cstring>

#include "config.h"

cut visible_cut(const Uint8 *frames)
{
    int x0 = win_w, y0 = win_h, x1 = -1, y1 = -1;  // x1, y1 inclusive
    for (int i = 0; i < nframes; i++)
        for (int y = 0; y < win_h; y++)
            for (int x = 0; x < win_w; x++)
                if (frames[((i * win_h + y) * win_w + x) * 4 + 3] != 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
    if (x1 < 0)
        return {0, 0, 1, 1};  // nothing visible: one transparent pixel a frame
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void cut_frames(const Uint8 *frames, const cut &c, Uint8 *sheet)
{
    const size_t row = size_t(c.w) * 4;
    for (int i = 0; i < nframes; i++)
        for (int y = 0; y < c.h; y++)
            memcpy(sheet + (size_t(y) * nframes + size_t(i)) * row,
                   frames + ((size_t(i) * win_h + size_t(c.y + y)) * win_w + size_t(c.x)) * 4, row);
}
