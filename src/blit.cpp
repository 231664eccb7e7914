// Frame composer: one frame of the figure, its parts' layers centred on a magenta
// ground; with --alpha also in full RGBA, each layer laid by source-over.
#include <algorithm>
#include <cstring>

#include "config.h"

// A centred position fits an SDL_Rect for any surface SDL can make; the
// clamp keeps anything larger from wrapping round into view.
static Sint16 clamp16(int v)
{
    return Sint16(std::clamp(v, -32768, 32767));
}

static void rect_center(int dw, int dh, SDL_Rect *rect, int w, int h)
{
    rect->x = clamp16(dw / 2 - w / 2);
    rect->y = clamp16(dh / 2 - h / 2);
    rect->w = Uint16(w);
    rect->h = Uint16(h);
}

void rect_center(SDL_Surface *dst, SDL_Rect *rect, int w, int h)
{
    rect_center(dst->w, dst->h, rect, w, h);
}

// Where a layer lands in a target of dw x dh: the part of src drawn (from)
// and where (to); false when it lies wholly outside.
static bool place_layer(int dw, int dh, const SDL_Surface *src, int dx, int dy, SDL_Rect &from,
                        SDL_Rect &to)
{
    rect_center(dw, dh, &to, src->w, src->h);
    int x = to.x + dx;
    int y = to.y + dy;
    // A layer wholly outside draws nothing; a clamped position would let an
    // image over 32768 pixels reach back into view.
    if (x >= dw || y >= dh || x + src->w <= 0 || y + src->h <= 0)
        return false;
    // Only such an image can start before -32768 and still show: its source
    // then starts where the target's reach begins.
    from = {0, 0, Uint16(src->w), Uint16(src->h)};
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
    to.x = Sint16(x);
    to.y = Sint16(y);
    return true;
}

int blit_center(SDL_Surface *dst, SDL_Surface *src, int dx, int dy)
{
    SDL_Rect from, to;
    if (!place_layer(dst->w, dst->h, src, dx, dy, from, to))
        return 0;
    return SDL_UpperBlit(src, &from, dst, &to);
}

// Offsets, sway and shifts each stay within placement_limit or sway_limit,
// so no sum overflows.
void layer_offset(int anim, int part, int frame, int &dx, int &dy)
{
    const figure_shape &fig = shape();
    const animation_shape &a = fig.animations[size_t(anim)];
    const std::array<int, noffsets> &o = tuned().offsets;
    const shift &s = tuned().animations[size_t(anim)].shifts[size_t(frame)][size_t(part)];
    dx = s.dx;
    dy = s.dy;
    switch (fig.parts[size_t(part)].tune) {
    case tune_none:
        break;
    case tune_body:
        dx += a.swayx[size_t(frame)] + o[offset_bodyx];
        dy += a.swayy[size_t(frame)] + o[offset_bodyy];
        break;
    case tune_arml:
        dx += o[offset_w];
        dy += o[offset_arms];
        break;
    case tune_armr:
        dx += -o[offset_w];
        dy += o[offset_arms];
        break;
    case tune_face:
        dy += o[offset_face];
        break;
    }
}

// Any frame number as one of the animation's loop, 0 to N - 1.
static int loop_frame(int anim, int frame)
{
    const int n = animation(anim).frames;
    return (frame % n + n) % n;
}

// The layers of frame i of an animation in drawing order, each handed to
// draw with its image and where it goes from the centre; a part the
// animation leaves out is passed over.
template <typename Draw>
static void each_layer(int anim, int i, Draw draw)
{
    for (int part = 0; part < int(shape().parts.size()); part++) {
        SDL_Surface *image = layer_image(anim, part, i);
        if (!image)
            continue;
        int dx, dy;
        layer_offset(anim, part, i, dx, dy);
        draw(image, dx, dy);
    }
}

bool place_part(int anim, int frame, int part, SDL_Surface *&image, SDL_Rect &from, SDL_Rect &to)
{
    if (part < 0 || part >= int(shape().parts.size()))
        return false;
    const int i = loop_frame(anim, frame);
    SDL_Surface *src = layer_image(anim, part, i);
    if (!src)
        return false;
    int dx, dy;
    layer_offset(anim, part, i, dx, dy);
    image = src;
    return place_layer(shape().w, shape().h, src, dx, dy, from, to);
}

void blit_nana(SDL_Surface *dst, int anim, int frame, SDL_Surface *ground)
{
    if (ground)
        SDL_BlitSurface(ground, nullptr, dst, nullptr);
    else
        SDL_FillRect(dst, nullptr, SDL_MapRGB(dst->format, key_r, key_g, key_b));
    each_layer(anim, loop_frame(anim, frame), [dst](SDL_Surface *src, int dx, int dy) { blit_center(dst, src, dx, dy); });
}

// Straight 8-bit alpha, rounded to nearest at each step: the destination
// keeps the share of its alpha the source leaves, and each colour is the mean
// of the two weighted by those shares. SDL 1.2's alpha blit leaves the
// destination's alpha as it was, so it can't do this.
void source_over(const Uint8 *src, Uint8 *dst)
{
    const bool key = src[0] == key_r && src[1] == key_g && src[2] == key_b;
    const unsigned as = key ? 0 : src[3];
    if (as == 255) {
        memcpy(dst, src, 4);
        return;
    }
    const unsigned under = (dst[3] * (255 - as) + 127) / 255;
    const unsigned ao = as + under;
    if (ao == 0) {
        memset(dst, 0, 4);
        return;
    }
    for (int c = 0; c < 3; c++)
        dst[c] = Uint8((src[c] * as + dst[c] * under + ao / 2) / ao);
    dst[3] = Uint8(ao);
}

// A layer's own RGBA laid over the frame where blit_center puts its keyed copy.
static void lay_layer(Uint8 *rgba, SDL_Surface *keyed, int dx, int dy)
{
    SDL_Surface *own = image_rgba(keyed);
    SDL_Surface *made = own ? nullptr : alpha_rgba(keyed);  // art not loaded with --alpha
    SDL_Surface *src = own ? own : made;
    SDL_Rect from, to;
    const int cw = shape().w, ch = shape().h;
    if (src && place_layer(cw, ch, src, dx, dy, from, to)) {
        // Clipped to the frame, as SDL_UpperBlit clips.
        int sx = from.x, sy = from.y, w = from.w, h = from.h, x = to.x, y = to.y;
        if (x < 0) {
            sx -= x, w += x, x = 0;
        }
        if (y < 0) {
            sy -= y, h += y, y = 0;
        }
        w = std::min(w, cw - x);
        h = std::min(h, ch - y);
        for (int r = 0; r < h; r++) {
            const Uint8 *s = static_cast<const Uint8 *>(src->pixels) + long(sy + r) * src->pitch
                             + long(sx) * 4;
            Uint8 *d = rgba + (long(y + r) * cw + x) * 4;
            for (int c = 0; c < w; c++)
                source_over(s + c * 4, d + c * 4);
        }
    }
    SDL_FreeSurface(made);
}

void compose_rgba(Uint8 *rgba, int anim, int frame)
{
    memset(rgba, 0, size_t(shape().w) * size_t(shape().h) * 4);
    each_layer(anim, loop_frame(anim, frame), [rgba](SDL_Surface *src, int dx, int dy) { lay_layer(rgba, src, dx, dy); });
}

void compose_part_rgba(Uint8 *rgba, int anim, int frame, int part)
{
    const int i = loop_frame(anim, frame);
    int dx, dy;
    layer_offset(anim, part, i, dx, dy);
    memset(rgba, 0, size_t(shape().w) * size_t(shape().h) * 4);
    if (SDL_Surface *image = layer_image(anim, part, i))  // none where the animation leaves the part out
        lay_layer(rgba, image, dx, dy);
}

// The window's frame with --alpha: the RGBA composition laid over the ground
// (magenta, or ground copied in first), through a surface of RGBA bytes.
static void lay_over_ground(SDL_Surface *dst, int anim, int frame, SDL_Surface *ground)
{
    const int w = shape().w, h = shape().h;
    static std::vector<Uint8> rgba, shown;
    rgba.resize(size_t(w) * size_t(h) * 4);
    shown.resize(rgba.size());
    SDL_Surface *under = rgba_surface(shown.data(), w, h, false);
    if (!under)
        return;
    if (ground)
        SDL_BlitSurface(ground, nullptr, under, nullptr);
    else
        SDL_FillRect(under, nullptr, SDL_MapRGB(under->format, key_r, key_g, key_b));
    compose_rgba(rgba.data(), anim, frame);
    for (size_t p = 0; p < size_t(w) * size_t(h); p++) {
        shown[p * 4 + 3] = 255;
        source_over(&rgba[p * 4], &shown[p * 4]);
    }
    SDL_BlitSurface(under, nullptr, dst, nullptr);
    SDL_FreeSurface(under);
}

void blit_window(SDL_Surface *dst, int anim, int frame, SDL_Surface *ground)
{
    if (usealpha)
        lay_over_ground(dst, anim, frame, ground);
    else
        blit_nana(dst, anim, frame, ground);
}
