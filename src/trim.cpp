// Trim: the part of the frames a sheet needs, the smallest rectangle that
// holds every visible pixel of all of them, so every frame keeps one size;
// and where each frame's cell lies in the sheet.
#include <algorithm>
#include <cstring>

#include "config.h"

int sheet_columns()
{
    const int n = shape().frames, w = shape().w;
    return n * w <= sheet_width_max ? n : sheet_width_max / w;
}

int sheet_rows()
{
    return (shape().frames + sheet_columns() - 1) / sheet_columns();
}

cut visible_cut(const Uint8 *frames)
{
    const int n = shape().frames, w = shape().w, h = shape().h;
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

// Frame i in the cell of column i % columns and row i / columns; the cells
// of a short last row left as they are.
void cut_frames(const Uint8 *frames, const cut &c, Uint8 *sheet)
{
    const size_t w = size_t(shape().w), h = size_t(shape().h), columns = size_t(sheet_columns());
    const size_t row = size_t(c.w) * 4;
    for (size_t i = 0; i < size_t(shape().frames); i++)
        for (size_t y = 0; y < size_t(c.h); y++)
            memcpy(sheet + ((i / columns * size_t(c.h) + y) * columns + i % columns) * row,
                   frames + ((i * h + size_t(c.y) + y) * w + size_t(c.x)) * 4, row);
}
