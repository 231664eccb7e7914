// Trim: the part of the frames a sheet needs, the smallest rectangle that
// holds every visible pixel of all of them (of every animation), so every
// frame keeps one size and place; and where each frame's cell lies in the sheet.
#include <algorithm>
#include <cstring>

#include "config.h"

// An animation's frames a row: all of them while they fit sheet_width_max, else as many as fit.
static int columns_of(int anim)
{
    const int n = animation(anim).frames, w = shape().w;
    return n * w <= sheet_width_max ? n : sheet_width_max / w;
}

// Each animation starts a row of its own, below the rows of the one before.
cell sheet_cell(int anim, int frame)
{
    int row = 0;
    for (int a = 0; a < anim; a++)
        row += (animation(a).frames + columns_of(a) - 1) / columns_of(a);
    return {frame % columns_of(anim), row + frame / columns_of(anim)};
}

cell sheet_cells()
{
    cell size = {0, 0};
    for (int a = 0; a < animation_count(); a++) {
        size.column = std::max(size.column, columns_of(a));
        size.row += (animation(a).frames + columns_of(a) - 1) / columns_of(a);
    }
    return size;
}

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

// Each frame in its cell; the cells no frame takes left as they are.
void cut_frames(const Uint8 *frames, const cut &c, Uint8 *sheet)
{
    const size_t w = size_t(shape().w), h = size_t(shape().h), columns = size_t(sheet_cells().column);
    const size_t row = size_t(c.w) * 4;
    size_t i = 0;  // the frame's place in frames, animation after animation
    for (int a = 0; a < animation_count(); a++)
        for (int f = 0; f < animation(a).frames; f++, i++) {
            const cell at = sheet_cell(a, f);
            for (size_t y = 0; y < size_t(c.h); y++)
                memcpy(sheet + ((size_t(at.row) * size_t(c.h) + y) * columns + size_t(at.column)) * row,
                       frames + ((i * h + size_t(c.y) + y) * w + size_t(c.x)) * 4, row);
        }
}
