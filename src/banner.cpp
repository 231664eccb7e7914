// Banner: with --desktop, the message on show written over the lower part of
// the picture, where anyone sees it: a window manager cuts the title of a
// window 128 pixels wide to a few letters. Drawn onto the window after the
// frame is composed, never into a frame: the exports never carry it.
#include <string>
#include <vector>

#include "config.h"

static scaled_font typeface;  // SDL_ttf started at the first message
static SDL_Surface *band;  // the message's band, as last drawn
static std::string band_text;
static SDL_PixelFormat band_format;  // the window's format it was made in

// The last row that fits, ended in "…" to show there was more.
static std::string cut_row(TTF_Font *font, std::string row, int width)
{
    while (!row.empty() && text_width(font, row + " \u2026") > width) {
        size_t n = row.size() - 1;
        while (n > 0 && (static_cast<unsigned char>(row[n]) & 0xC0) == 0x80)
            n--;
        row.erase(n);
    }
    while (!row.empty() && row.back() == ' ')
        row.pop_back();
    return row + (row.empty() ? "\u2026" : " \u2026");
}

static std::vector<std::string> banner_lines(TTF_Font *font, const std::string &text, int width)
{
    std::vector<std::string> rows = wrap_line(font, text, width);
    if (rows.size() > size_t(banner_rows)) {
        rows.resize(size_t(banner_rows));
        rows.back() = cut_row(font, rows.back(), width);
    }
    return rows;
}

// Each row centred on a band of the window's width and format.
static SDL_Surface *make_band(const SDL_PixelFormat *f, int k, const std::string &text)
{
    TTF_Font *font = font_at(typeface, banner_font_size, k);
    if (!font)
        return nullptr;
    const int w = shape().w * k, margin = banner_margin * k, skip = TTF_FontLineSkip(font);
    const std::vector<std::string> rows = banner_lines(font, text, w - 2 * margin);
    const int h = int(rows.size()) * skip + 2 * margin;
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
    if (!s)
        return nullptr;
    if (f->palette)  // a window of 256 colours: the band in the same ones
        SDL_SetColors(s, f->palette->colors, 0, f->palette->ncolors);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, banner_paper.r, banner_paper.g, banner_paper.b));
    int y = margin;
    for (const std::string &row : rows) {
        SDL_Surface *ink = row.empty() ? nullptr : TTF_RenderUTF8_Shaded(font, row.c_str(), banner_ink, banner_paper);
        if (ink) {
            SDL_Rect at = {Sint16((w - ink->w) / 2), Sint16(y), 0, 0};
            SDL_BlitSurface(ink, nullptr, s, &at);
        }
        SDL_FreeSurface(ink);
        y += skip;
    }
    return s;
}

static bool same_band(const SDL_PixelFormat *f, int w, const std::string &text)
{
    return band && band->w == w && text == band_text && f->BitsPerPixel == band_format.BitsPerPixel
           && f->Rmask == band_format.Rmask && f->Gmask == band_format.Gmask && f->Bmask == band_format.Bmask;
}

// The band is made again only when the message, the zoom or the window's format changes.
void draw_banner(SDL_Surface *screen)
{
    const std::string &text = window_message();
    if (!screen || text.empty())
        return;
    const int k = screen->w / shape().w > 0 ? screen->w / shape().w : 1;
    if (!same_band(screen->format, shape().w * k, text)) {
        SDL_FreeSurface(band);
        band = make_band(screen->format, k, text);
        band_text = text;
        band_format = *screen->format;
        band_format.palette = nullptr;
    }
    if (!band)
        return;
    SDL_Rect at = {0, Sint16(screen->h - band->h), 0, 0};
    SDL_BlitSurface(band, nullptr, screen, &at);
}

void close_banner()
{
    SDL_FreeSurface(band);
    band = nullptr;
    band_text.clear();
    close_font(typeface);
}
