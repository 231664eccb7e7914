// Status strip: under the picture, what the artist is tuning, in the window
// itself (the frame on show and its duration, playing or paused, the part
// chosen, the five offsets, the onion skin and the ground): a window manager
// cuts the title of so small a window to a few letters. Drawn onto the window
// after the frame, never into a frame.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "config.h"

static bool on;            // I: shown; with --desktop from the start
static bool asked;         // on set from --desktop once
static scaled_font typeface;  // SDL_ttf started at the first strip drawn
static std::string drawn;  // the text on the window, "" when none

// Playing, only the frame's row says something new each frame: each text
// line's wrapping and each row's rendered ink are kept while their text
// stays the same, for the font open and the width they were made for.
struct wrapped_line {
    std::string line;
    std::vector<std::string> rows;
};
struct inked_row {
    std::string row;
    SDL_Surface *ink;
};
static std::vector<wrapped_line> wrapped;
static std::vector<inked_row> inked;
static int kept_width = -1;  // the width wrapped to

// The rows as the window holds them, so that only the rows whose text changed
// are drawn again; empty when the window's strip must be drawn whole (a new
// window or zoom, the strip shown again, or the message drawn over it).
static std::vector<std::string> on_window;
static int window_w, window_h;
static bool covered;  // with --desktop, the message was drawn over the strip

bool strip_shown()
{
    if (!asked) {
        on = desktop;
        asked = true;
    }
    return on;
}

void toggle_strip()
{
    on = !strip_shown();
    drawn.clear();
    on_window.clear();
}

int strip_height(int k)
{
    return strip_shown() ? k * (strip_rows * strip_skip + 2 * strip_margin) : 0;
}

// A piece of a row, never broken across two: its spaces are no-break spaces.
static std::string piece(std::string text)
{
    for (size_t at; (at = text.find(' ')) != std::string::npos;)
        text.replace(at, 1, "\u00a0");
    return text;
}

static std::string signed_pair(const char *name, int x, int y)
{
    char text[64];
    snprintf(text, sizeof text, "%s %+d %+d", name, x, y);
    return piece(text);
}

static std::string signed_one(const char *name, int v)
{
    char text[48];
    snprintf(text, sizeof text, "%s %+d", name, v);
    return piece(text);
}

// The part chosen with its shift in the frame on show ("[arm-r -1 +2]"), as the title has it.
static std::string part_row(int frame)
{
    const int part = chosen_part();
    if (part < 0)
        return piece("no part chosen");
    const shift &s = tuned_animation().shifts[size_t(frame)][size_t(part)];
    return "[" + signed_pair(shape().parts[size_t(part)].name.c_str(), s.dx, s.dy) + "]";
}

// One text row by row, each row's pieces two spaces apart, each row short
// enough for the width at 1x with offsets of a few pixels: "frame 3  150 ms",
// "idle  paused  onion" (the animation named when there are several), "[arm-r -1 +2]", "body +2 -1", "arms -3  w -2", "face +1",
// "ground checks".
static std::string strip_text(int frame)
{
    const int f = frame < 0 ? 0 : frame;
    const std::array<int, noffsets> &o = tuned().offsets;
    std::string text = piece("frame " + std::to_string(f)) + "  " + piece(std::to_string(tuned_animation().durations[size_t(f)]) + " ms");
    const std::string animation = animation_count() > 1 ? animation_shown().name + "  " : "";
    text += "\n" + animation + (paused() ? "paused" : "playing") + (onion_on() ? "  onion" : "");
    text += "\n" + part_row(f);
    text += "\n" + signed_pair("body", o[offset_bodyx], o[offset_bodyy]);
    text += "\n" + signed_one("arms", o[offset_arms]) + "  " + signed_one("w", o[offset_w]);
    text += "\n" + signed_one("face", o[offset_face]);
    text += "\n" + piece(std::string("ground ") + ground_name());
    return text;
}

bool strip_stale(int frame)
{
    return strip_shown() && strip_text(frame) != drawn;
}

static void forget_kept()
{
    wrapped.clear();
    for (inked_row &r : inked)
        SDL_FreeSurface(r.ink);
    inked.clear();
    kept_width = -1;
    on_window.clear();
}

// A line of the text wrapped to width, as kept if the line is unchanged.
static const std::vector<std::string> &wrapped_at(TTF_Font *font, size_t at, const std::string &line, int width)
{
    if (width != kept_width) {
        wrapped.clear();
        kept_width = width;
    }
    if (at >= wrapped.size())
        wrapped.resize(at + 1);
    if (wrapped[at].rows.empty() || wrapped[at].line != line)
        wrapped[at] = {line, wrap_line(font, line, width)};
    return wrapped[at].rows;
}

// The text's rows wrapped to width; past strip_rows the last ends in "…".
static std::vector<std::string> strip_lines(TTF_Font *font, const std::string &text, int width)
{
    std::vector<std::string> rows;
    size_t at = 0;
    for (size_t from = 0; from <= text.size(); at++) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        const std::vector<std::string> &line = wrapped_at(font, at, text.substr(from, end - from), width);
        rows.insert(rows.end(), line.begin(), line.end());
        from = end + 1;
    }
    if (rows.size() > size_t(strip_rows)) {
        rows.resize(size_t(strip_rows));
        rows.back() += "\u00a0\u2026";
    }
    return rows;
}

// Row at's ink, rendered again only if its text changed; null for an empty
// row or if rendering fails.
static SDL_Surface *ink_at(TTF_Font *font, size_t at, const std::string &row)
{
    if (at >= inked.size())
        inked.resize(at + 1, {"", nullptr});
    inked_row &kept = inked[at];
    if (kept.ink && kept.row == row)
        return kept.ink;
    SDL_FreeSurface(kept.ink);
    kept = {row, row.empty() ? nullptr : TTF_RenderUTF8_Shaded(font, row.c_str(), strip_ink, strip_paper)};
    return kept.ink;
}

// The band of the strip that differs from what the window holds: from the top
// of the first row whose text changed to the foot of the last one's ink
// (a row's ink may reach a pixel into the next row); empty if none changed,
// the whole strip if the window's strip can't be trusted.
static SDL_Rect changed_band(const SDL_Surface *screen, TTF_Font *font, const std::vector<std::string> &rows,
                             const SDL_Rect &place, int k)
{
    const bool whole = covered || on_window.size() != rows.size() || screen->w != window_w || screen->h != window_h;
    if (whole)
        return place;
    const int ink_h = std::max(TTF_FontHeight(font), strip_skip * k);
    int from = place.y + place.h, to = place.y;
    for (size_t i = 0; i < rows.size(); i++)
        if (rows[i] != on_window[i]) {
            const int y = place.y + strip_margin * k + int(i) * strip_skip * k;
            from = std::min(from, y);
            to = std::max(to, y + ink_h);
        }
    to = std::min(to, place.y + place.h);
    return from < to ? SDL_Rect{0, Sint16(from), place.w, Uint16(to - from)} : SDL_Rect{0, 0, 0, 0};
}

// Fills the strip's place under the picture, a k-times picture of width
// screen->w, and writes the text on it, left aligned; of what the window
// already holds, only the band whose rows changed is drawn again, exactly as
// drawing the whole strip would draw it.
void draw_strip(SDL_Surface *screen, int k, int frame)
{
    if (!strip_shown() || !screen)
        return;
    const int top = shape().h * k, margin = strip_margin * k, skip = strip_skip * k;
    const SDL_Rect place = {0, Sint16(top), Uint16(screen->w), Uint16(strip_height(k))};
    const Uint32 paper = SDL_MapRGB(screen->format, strip_paper.r, strip_paper.g, strip_paper.b);
    drawn = strip_text(frame);
    if (typeface.scale != k)
        forget_kept();  // rows rendered in the font of another zoom
    TTF_Font *font = font_at(typeface, strip_font_size, k);
    if (!font) {
        SDL_Rect all = place;
        SDL_FillRect(screen, &all, paper);
        on_window.clear();
        return;
    }
    const std::vector<std::string> rows = strip_lines(font, drawn, screen->w - 2 * margin);
    SDL_Rect band = changed_band(screen, font, rows, place, k);
    if (band.h > 0) {
        SDL_Rect was;
        SDL_GetClipRect(screen, &was);
        SDL_SetClipRect(screen, &band);
        SDL_FillRect(screen, &band, paper);
        int y = top + margin;
        for (size_t at = 0; at < rows.size(); at++, y += skip) {
            SDL_Surface *ink = ink_at(font, at, rows[at]);
            SDL_Rect to = {Sint16(margin), Sint16(y), 0, 0};
            if (ink && y < band.y + band.h && y + ink->h > band.y)
                SDL_BlitSurface(ink, nullptr, screen, &to);
        }
        SDL_SetClipRect(screen, &was);
    }
    on_window = rows;
    window_w = screen->w;
    window_h = screen->h;
    covered = !window_message().empty();
}

void strip_lost()
{
    on_window.clear();
}

void close_strip()
{
    forget_kept();
    close_font(typeface);
    drawn.clear();
}
