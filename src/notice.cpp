// Notice: with --desktop, a start that failed shows what it said in a window
// of its own, for a user who started it from a menu and has no terminal.
#include <algorithm>
#include <string>
#include <vector>

#include "config.h"

struct row {
    std::string text;
    int x;  // a line's own rows are indented after its first, so each line stands out
};

// Each line told, wrapped to the window; rows that do not fit end in a "…" row.
static std::vector<row> notice_rows(TTF_Font *font)
{
    std::vector<row> rows;
    if (!font)
        return rows;
    for (const std::string &line : told_lines()) {
        const std::vector<std::string> wrapped = wrap_line(font, line, notice_w - 2 * notice_margin - notice_indent);
        for (size_t k = 0; k < wrapped.size(); k++)
            rows.push_back({wrapped[k], notice_margin + (k ? notice_indent : 0)});
    }
    const int fit = (notice_max_h - 2 * notice_margin) / TTF_FontLineSkip(font);
    if (int(rows.size()) > fit) {
        rows.resize(size_t(std::max(fit - 1, 0)));
        rows.push_back({"\u2026", notice_margin});
    }
    return rows;
}

static void draw_rows(SDL_Surface *screen, TTF_Font *font, const std::vector<row> &rows)
{
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, notice_paper.r, notice_paper.g, notice_paper.b));
    int y = notice_margin;
    for (const row &r : rows) {
        SDL_Surface *text = r.text.empty() ? nullptr : TTF_RenderUTF8_Shaded(font, r.text.c_str(), notice_ink, notice_paper);
        SDL_Rect at = {Sint16(r.x), Sint16(y), 0, 0};
        if (text)
            SDL_BlitSurface(text, nullptr, screen, &at);
        SDL_FreeSurface(text);
        y += TTF_FontLineSkip(font);
    }
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}

static bool ends_notice(const SDL_Event &event)
{
    if (event.type == SDL_QUIT)
        return true;
    return event.type == SDL_KEYDOWN && !is_modifier(event.key.keysym.sym);
}

// Keys pressed while the figure loaded were meant for the player, not for this.
static void drop_keys()
{
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWNMASK | SDL_KEYUPMASK) > 0) {
    }
}

void show_notice()
{
    const bool text = TTF_Init() == 0;
    TTF_Font *font = text ? open_font(notice_font_size) : nullptr;
    const std::vector<row> rows = notice_rows(font);
    const int h = font ? int(rows.size()) * TTF_FontLineSkip(font) + 2 * notice_margin : notice_blank_h;
    drop_keys();
    SDL_Surface *screen = SDL_SetVideoMode(notice_w, std::max(h, notice_blank_h), win_bpp, SDL_ANYFORMAT);
    if (screen) {
        SDL_WM_SetCaption(notice_title, win_title);
        draw_rows(screen, font, rows);
        SDL_Event event;
        while (SDL_WaitEvent(&event) && !ends_notice(event)) {
        }
    }
    if (font)
        TTF_CloseFont(font);
    if (text)
        TTF_Quit();
}
