// Status strip: under the picture, what the artist is tuning, in the window
// itself (the figure, the frame on show and its duration, playing or paused,
// the part chosen, the offsets, the onion skin, the ground, and why tuning is
// not saved when it is not): a window manager cuts the title of so small a
// window to a few letters. Its text has one readable size at every zoom and
// flows into the window's width. Drawn onto the window after the frame, never
// into a frame.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "config.h"

static bool on;            // I: shown; with --desktop from the start
static bool asked;         // on set from --desktop once
static window_font typeface;  // SDL_ttf started at the first strip measured or drawn
static std::string drawn;  // the text on the window, "" when none
static std::string figure_name;  // the figure's folder, asked once

// Playing, only the frame's item says something new each frame: the text's
// flow into rows is kept while the text and the width stay the same, and
// each row's rendered ink while its text does.
static std::string flowed_text;
static int flowed_width = -1;
static std::vector<std::string> flowed;
struct inked_row {
    std::string row;
    SDL_Surface *ink;
};
static std::vector<inked_row> inked;

// While only its numbers change (frame 9 to frame 10, playing), the strip
// keeps the rows it grew to at the window's zoom, so that the window is never
// resized back and forth; its words changed, shown again or at another zoom,
// it is measured afresh.
static int held_k, held_rows;
static std::string held_words;  // the text held, less its digits and signs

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
    held_k = held_rows = 0;
}

// An item of the strip, never broken across two rows where it fits one:
// its spaces are no-break spaces.
static std::string piece(std::string text)
{
    for (size_t at; (at = text.find(' ')) != std::string::npos;)
        text.replace(at, 1, "\u00a0");
    return text;
}

// The part chosen with its shift in the frame on show ("[arm-r -1 +2]"), as the title has it.
static std::string part_item(int frame)
{
    const int part = chosen_part();
    if (part < 0)
        return piece("no part chosen");
    return piece(chosen_part_text(frame));
}

// The items, one a line, in the order they flow: the figure, the animation
// on show when it has several ("idle"), "frame 3",
// "150 ms", "paused", "onion", "[arm-r -1 +2]", the offsets acting on the
// figure ("body +2 -1", "arms -3", "face +1", "w -2"), "ground checks" and,
// while the placement file does not read, why its tuning is not saved.
static std::string strip_text(int frame)
{
    if (figure_name.empty())
        figure_name = piece(folder_name().empty() ? unnamed_tag : folder_name());
    const int f = frame < 0 ? 0 : frame;
    std::string text = figure_name + "\n";
    if (animation_count() > 1)
        text += piece(animation_shown().name) + "\n";
    text += piece("frame " + std::to_string(f));
    text += "\n" + piece(std::to_string(tuned_animation().durations[size_t(f)]) + " ms");
    text += std::string("\n") + (paused() ? "paused" : "playing") + (onion_on() ? "\nonion" : "");
    text += "\n" + part_item(f);
    for (const std::string &item : offset_items())
        text += "\n" + piece(item);
    text += "\n" + piece(std::string("ground ") + ground_name());
    const std::string why = placement_why();
    if (!why.empty())
        text += std::string("\nnot saved: ") + placement_file + ": " + why;
    return text;
}

// The strip's font, the same size at every zoom; null if none opens.
static TTF_Font *strip_font()
{
    return font_at(typeface, window_text_size);
}

// An item too wide for a row of its own goes by words, each row of it as
// full as it goes.
static void flow_long(TTF_Font *font, const std::string &item, int width, std::vector<std::string> &rows)
{
    std::string words = item;
    for (size_t at; (at = words.find("\u00a0")) != std::string::npos;)
        words.replace(at, 2, " ");
    const std::vector<std::string> parts = wrap_line(font, words, width);
    rows.insert(rows.end(), parts.begin(), parts.end());
}

std::vector<std::string> flow_items(TTF_Font *font, const std::string &items, int width)
{
    std::vector<std::string> rows;
    std::string row;
    for (size_t from = 0; from <= items.size();) {
        size_t end = items.find('\n', from);
        if (end == std::string::npos)
            end = items.size();
        const std::string item = items.substr(from, end - from);
        from = end + 1;
        const std::string longer = row.empty() ? item : row + "  " + item;
        if (text_width(font, longer) <= width) {
            row = longer;
            continue;
        }
        if (!row.empty())
            rows.push_back(row);
        row = item;
        if (text_width(font, item) > width) {
            flow_long(font, item, width, rows);
            row = rows.back();
            rows.pop_back();
        }
    }
    rows.push_back(row);
    return rows;
}

// The strip's rows, as kept while its text and width stay the same.
static const std::vector<std::string> &flow(TTF_Font *font, const std::string &text, int width)
{
    if (text != flowed_text || width != flowed_width) {
        flowed = flow_items(font, text, width);
        flowed_text = text;
        flowed_width = width;
    }
    return flowed;
}

// What the strip says apart from its numbers and their signs.
static std::string words_of(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }),
               text.end());
    return text;
}

static bool held_at(int k, const std::string &text)
{
    return k == held_k && words_of(text) == held_words;
}

static int rows_height(int rows)
{
    return rows * strip_skip + 2 * strip_margin;
}

// The rows the strip takes under a picture at zoom k, with what it says now.
static int rows_at(int k)
{
    TTF_Font *font = strip_font();
    if (!font)
        return 1;
    const std::string text = strip_text(frame_on_show());
    const int rows = int(flow(font, text, shape().w * k - 2 * strip_margin).size());
    return held_at(k, text) ? std::max(rows, held_rows) : rows;
}

int strip_height(int k)
{
    return strip_shown() ? rows_height(rows_at(k)) : 0;
}

bool strip_stale(int frame)
{
    return strip_shown() && strip_text(frame) != drawn;
}

static void forget_kept()
{
    flowed_text.clear();
    flowed.clear();
    flowed_width = -1;
    for (inked_row &r : inked)
        SDL_FreeSurface(r.ink);
    inked.clear();
    on_window.clear();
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
                             const SDL_Rect &place)
{
    const bool whole = covered || on_window.size() != rows.size() || screen->w != window_w || screen->h != window_h;
    if (whole)
        return place;
    const int ink_h = std::max(TTF_FontHeight(font), strip_skip);
    int from = place.y + place.h, to = place.y;
    for (size_t i = 0; i < rows.size(); i++)
        if (rows[i] != on_window[i]) {
            const int y = place.y + strip_margin + int(i) * strip_skip;
            from = std::min(from, y);
            to = std::max(to, y + ink_h);
        }
    to = std::min(to, place.y + place.h);
    return from < to ? SDL_Rect{0, Sint16(from), place.w, Uint16(to - from)} : SDL_Rect{0, 0, 0, 0};
}

// Fills the strip's place under the picture, a k-times picture of width
// screen->w, and writes the text on it, left aligned, at the one size it has
// at every zoom; of what the window already holds, only the band whose rows
// changed is drawn again, exactly as drawing the whole strip would draw it.
void draw_strip(SDL_Surface *screen, int k, int frame)
{
    if (!strip_shown() || !screen)
        return;
    const int top = shape().h * k;
    const SDL_Rect place = {0, Sint16(top), Uint16(screen->w), Uint16(std::max(screen->h - top, 0))};
    const Uint32 paper = SDL_MapRGB(screen->format, strip_paper.r, strip_paper.g, strip_paper.b);
    drawn = strip_text(frame);
    TTF_Font *font = strip_font();
    if (!font) {
        SDL_Rect all = place;
        SDL_FillRect(screen, &all, paper);
        on_window.clear();
        return;
    }
    const std::vector<std::string> rows = flow(font, drawn, screen->w - 2 * strip_margin);
    held_rows = held_at(k, drawn) ? std::max(held_rows, int(rows.size())) : int(rows.size());
    held_k = k;
    held_words = words_of(drawn);
    SDL_Rect band = changed_band(screen, font, rows, place);
    if (band.h > 0) {
        SDL_Rect was;
        SDL_GetClipRect(screen, &was);
        SDL_SetClipRect(screen, &band);
        SDL_FillRect(screen, &band, paper);
        int y = top + strip_margin;
        for (size_t at = 0; at < rows.size(); at++, y += strip_skip) {
            SDL_Surface *ink = ink_at(font, at, rows[at]);
            SDL_Rect to = {Sint16(strip_margin), Sint16(y), 0, 0};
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
