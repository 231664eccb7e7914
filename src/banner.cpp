// Banner: with --desktop, the message on show written over the lower part of
// the picture, where anyone sees it: a window manager cuts the title of a
// window 128 pixels wide to a few letters. Drawn onto the window after the
// frame is composed, never into a frame: the exports never carry it.
#include <algorithm>
#include <string>
#include <vector>

#include "config.h"

static window_font typeface;  // SDL_ttf started at the first message
static SDL_Surface *band;  // the message's band, as last drawn
static std::string band_text;
static SDL_PixelFormat band_format;  // the window's format it was made in

// Each row centred on a band of width w in the window's format, the message
// whole in as many rows as it needs, at the one size text has at every zoom.
static SDL_Surface *make_band(const SDL_PixelFormat *f, int w, const std::string &text)
{
    TTF_Font *font = font_at(typeface, window_text_size);
    if (!font)
        return nullptr;
    const int skip = TTF_FontLineSkip(font);
    const std::vector<std::string> rows = wrap_line(font, text, w - 2 * banner_margin);
    const int h = int(rows.size()) * skip + 2 * banner_margin;
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
    if (!s)
        return nullptr;
    if (f->palette)  // a window of 256 colours: the band in the same ones
        SDL_SetColors(s, f->palette->colors, 0, f->palette->ncolors);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, banner_paper.r, banner_paper.g, banner_paper.b));
    int y = banner_margin;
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

// The band is made again only when the message, the window's width or its
// format changes; a message taller than the window shows from its first row.
void draw_banner(SDL_Surface *screen)
{
    const std::string &text = window_message();
    if (!screen || text.empty())
        return;
    if (!same_band(screen->format, screen->w, text)) {
        SDL_FreeSurface(band);
        band = make_band(screen->format, screen->w, text);
        band_text = text;
        band_format = *screen->format;
        band_format.palette = nullptr;
    }
    if (!band)
        return;
    SDL_Rect at = {0, Sint16(std::max(screen->h - band->h, 0)), 0, 0};
    SDL_BlitSurface(band, nullptr, screen, &at);
}

void close_banner()
{
    SDL_FreeSurface(band);
    band = nullptr;
    band_text.clear();
    close_font(typeface);
}
