// Frame composer: one frame of the figure, six layers centred on a magenta ground.
#include <algorithm>

#include "config.h"

int bgoffx, bgoffy, armoffy, faceoffy, armw;
int *const tuneoffsets[noffsets] = {&bgoffx, &bgoffy, &armoffy, &faceoffy, &armw};

// A centred position fits an SDL_Rect for any surface SDL can make; the
// clamp keeps anything larger from wrapping round into view.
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
    int x = rect.x + dx;
    int y = rect.y + dy;
    // A layer wholly outside draws nothing; a clamped position would let an
    // image over 32768 pixels reach back into view.
    if (x >= dst->w || y >= dst->h || x + src->w <= 0 || y + src->h <= 0)
        return 0;
    // Only such an image can start before -32768 and still show: its source
    // then starts where the target's reach begins.
    SDL_Rect from = {0, 0, Uint16(src->w), Uint16(src->h)};
    if (x < -32768) {
        from.x = Sint16(-32768 - x);
        from.w = Uint16(src->w - from.x);
        x = -32768;
    }
    if (y < -32768) {
        from.y = Sint16(-32768 - y);
        from.h = Uint16(src->h - from.y);
        y = -32768;
    }
    rect.x = Sint16(x);
    rect.y = Sint16(y);
    return SDL_UpperBlit(src, &from, dst, &rect);
}

void blit_nana(SDL_Surface *dst, int frame, SDL_Surface *ground)
{
    const int i = frame & 7;
    if (ground)
        SDL_BlitSurface(ground, nullptr, dst, nullptr);
    else
        SDL_FillRect(dst, nullptr, SDL_MapRGB(dst->format, key_r, key_g, key_b));
    // Offsets and shifts each stay within placement_limit, so no sum overflows.
    const auto &s = shifts[size_t(i)];
    blit_center(dst, legs[i], s[part_legs].dx, s[part_legs].dy);
    blit_center(dst, arml[i], armw + s[part_arml].dx, armoffy + s[part_arml].dy);
    blit_center(dst, armr[i], -armw + s[part_armr].dx, armoffy + s[part_armr].dy);
    blit_center(dst, bgnd, offsetx[i] + bgoffx + s[part_body].dx,
                offsety[i] + bgoffy + s[part_body].dy);
    blit_center(dst, face[i], s[part_face].dx, faceoffy + s[part_face].dy);
    blit_center(dst, feet[i], s[part_feet].dx, s[part_feet].dy);
}
