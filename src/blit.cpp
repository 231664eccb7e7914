// Frame composer: one frame of the figure, six layers centred on a magenta ground.
#include <algorithm>

#include "config.h"

int bgoffx, bgoffy, armoffy, faceoffy, armw;

// Positions beyond what an SDL_Rect holds stay beyond the edge instead of
// wrapping round into view.
static Sint16 clamp16(int v)
{
    return Sint16(std::clamp(v, -32768, 32767));
}

void rect_center(SDL_Surface *dst, SDL_Rect *rect, int w, int h)
{
    rect->x = clamp16(dst->w / 2 - w / 2);
    rect->y = clamp16(dst->h / 2 - h / 2);
    rect->w = Uint16(w);
    rect->h = Uint16(h);
}

int blit_center(SDL_Surface *dst, SDL_Surface *src, int dx, int dy)
{
    SDL_Rect rect;
    rect_center(dst, &rect, src->w, src->h);
    rect.x = clamp16(rect.x + dx);
    rect.y = clamp16(rect.y + dy);
    return SDL_UpperBlit(src, nullptr, dst, &rect);
}

void blit_nana(SDL_Surface *dst, int frame)
{
    const int i = frame & 7;
    SDL_FillRect(dst, nullptr, SDL_MapRGB(dst->format, key_r, key_g, key_b));
    blit_center(dst, legs[i], 0, 0);
    blit_center(dst, arml[i], armw, armoffy);
    blit_center(dst, armr[i], -armw, armoffy);
    blit_center(dst, bgnd, offsetx[i] + bgoffx, offsety[i] + bgoffy);
    blit_center(dst, face[i], 0, faceoffy);
    blit_center(dst, feet[i], 0, 0);
}
