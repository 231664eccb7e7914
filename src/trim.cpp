// Trim: the part of the frames a sheet needs, the smallest rectangle that
// holds every visible pixel of all of them, of every animation, so every
// frame keeps one size and place.
#include <algorithm>

#include "config.h"

cut visible_cut(const Uint8 *frames)
{
    const int n = all_frames(), w = shape().w, h = shape().h;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;  // x1, y1 inclusive
    for (int i = 0; i < n; i++)
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (frames[((long(i) * h + y) * w + x) * 4 + 3] != 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
    if (x1 < 0)
        return {0, 0, 1, 1};  // nothing visible: one transparent pixel a frame
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}
