// Cells: where each frame lies in the sheet. The frames, cut to what --trim
// keeps, are scaled K times (--scale, each pixel a K x K block), ringed with
// E pixels repeating their own edge (--extrude) and set P clear pixels apart
// and from the sheet's edges (--padding); left to right, in rows when many,
// each animation from a row of its own.
#include <algorithm>
#include <cstring>

#include "config.h"

// The cells a row of n frames holds: all of them while the row keeps within
// sheet_width_max, else as many as fit, and never none. The frame's full
// width counts, trimmed or not, so a trim never moves a frame to another row.
static int grid_columns(int n, int scale, int padding, int extrude)
{
    const long pitch = long(shape().w) * scale + 2 * extrude + padding;
    if (padding + n * pitch <= sheet_width_max)
        return n;
    return int(std::max(1L, (sheet_width_max - padding) / pitch));
}

// The rows an animation's frames take.
static int grid_rows(const sheet_grid &g, int anim)
{
    const int n = animation(anim).frames, columns = grid_columns(n, g.scale, g.padding, g.extrude);
    return (n + columns - 1) / columns;
}

sheet_grid plan_sheet(const cut &frame)
{
    sheet_grid g;
    g.frame = frame;
    g.scale = sheetscale;
    g.padding = sheetpadding;
    g.extrude = sheetextrude;
    int columns = 0, rows = 0;  // cells of the widest row, and rows of all the animations
    for (int a = 0; a < animation_count(); a++) {
        columns = std::max(columns, grid_columns(animation(a).frames, g.scale, g.padding, g.extrude));
        rows += grid_rows(g, a);
    }
    g.w = g.padding + columns * (frame.w * g.scale + 2 * g.extrude + g.padding);
    g.h = g.padding + rows * (frame.h * g.scale + 2 * g.extrude + g.padding);
    return g;
}

// Each animation starts a row of its own, under the rows of the one before.
cut cell_rect(const sheet_grid &g, int i)
{
    int a = 0, row = 0;
    for (; a + 1 < animation_count() && i >= animation(a).frames; a++) {
        i -= animation(a).frames;
        row += grid_rows(g, a);
    }
    const int columns = grid_columns(animation(a).frames, g.scale, g.padding, g.extrude);
    const int w = g.frame.w * g.scale, h = g.frame.h * g.scale, ring = g.padding + g.extrude;
    return {ring + i % columns * (w + 2 * g.extrude + g.padding),
            ring + (row + i / columns) * (h + 2 * g.extrude + g.padding), w, h};
}

bool sheet_fits(const sheet_grid &g)
{
    return long(all_frames()) * g.frame.w * g.frame.h * g.scale * g.scale <= scaled_pixels_max;
}

// One row of frame i's cell with its extrusion, from row sy of the cut:
// each pixel K times, the first and last E times more.
static void cell_row(const sheet_grid &g, const Uint8 *frames, int i, int sy, Uint8 *out)
{
    const int w = shape().w, h = shape().h;
    const Uint8 *src = frames + ((long(i) * h + g.frame.y + sy) * w + g.frame.x) * 4;
    for (int x = -g.extrude; x < g.frame.w * g.scale + g.extrude; x++, out += 4)
        memcpy(out, src + std::clamp(x, 0, g.frame.w * g.scale - 1) / g.scale * 4, 4);
}

void fill_sheet(const sheet_grid &g, const Uint8 *frames, Uint8 *sheet)
{
    const int ch = g.frame.h * g.scale;
    const size_t pitch = size_t(g.w) * 4, row = size_t(g.frame.w * g.scale + 2 * g.extrude) * 4;
    memset(sheet, 0, pitch * size_t(g.h));
    for (int i = 0; i < all_frames(); i++) {
        const cut c = cell_rect(g, i);
        Uint8 *first = sheet + size_t(c.y - g.extrude) * pitch + size_t(c.x - g.extrude) * 4;
        for (int y = -g.extrude; y < ch + g.extrude; y++) {
            Uint8 *out = first + size_t(y + g.extrude) * pitch;
            const int sy = std::clamp(y, 0, ch - 1) / g.scale;
            // Rows of one source row are alike: the first is made, the rest copied.
            if (y > -g.extrude && std::clamp(y - 1, 0, ch - 1) / g.scale == sy)
                memcpy(out, out - pitch, row);
            else
                cell_row(g, frames, i, sy, out);
        }
    }
}

void scale_pixels(const Uint8 *src, int w, int h, int bytes, int k, Uint8 *dst)
{
    const size_t row = size_t(w) * size_t(k) * size_t(bytes);
    for (int y = 0; y < h; y++, src += long(w) * bytes) {
        Uint8 *first = dst;
        for (int x = 0; x < w * k; x++, dst += bytes)
            memcpy(dst, src + x / k * bytes, size_t(bytes));
        for (int r = 1; r < k; r++, dst += row)
            memcpy(dst, first, row);
    }
}
