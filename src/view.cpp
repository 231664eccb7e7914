// View: the window, showing each composed frame scaled k times, nearest-neighbour.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config.h"

static SDL_Surface *screen;  // the window's surface, SDL's to free; new after each resize
static SDL_Surface *frame;   // 128 x 128, where frames are composed when zoomed or under the strip
static int zoom = 1;
static int asked = 1;        // the zoom the keys asked for
static int wanted = 1;       // the zoom to show: asked, unless the strip takes its room
static int strip_in;         // the status strip's height in the window, 0 for none
static Uint32 last_key;      // ticks of the last key press
static int shown = -1;       // the frame number on show, -1 before the first
static int screen_w, screen_h;  // the desktop's size as SDL gave it at the start, 0 if unknown
static const char *open_error = "";

static int window_h(int k, bool strip)
{
    return shape().h * k + (strip ? strip_height(k) : 0);
}

// The largest zoom, up to zoom_max, whose window (with the strip if shown)
// fits the room on the desktop: the work area less the window manager's
// frame where the X server tells them, else the desktop's size SDL gave
// before the first SDL_SetVideoMode.
static int largest_zoom()
{
    int w = screen_w, h = screen_h;
    if (!work_room(w, h) && (w <= 0 || h <= 0))
        return zoom_max;
    for (int k = zoom_max; k > 1; k--)
        if (shape().w * k <= w && window_h(k, strip_shown()) <= h)
            return k;
    return 1;
}

// SDL2 cannot make a window on a display of 256 colours (sdl12-compat then
// knows no pixel format for it: 0 bits); classic SDL can.
int open_view()
{
    const SDL_VideoInfo *desktop = SDL_GetVideoInfo();
    screen_w = desktop->current_w;
    screen_h = desktop->current_h;
    const int bits = desktop->vfmt->BitsPerPixel;
    strip_in = strip_height(1);
    screen = SDL_SetVideoMode(shape().w, shape().h + strip_in, win_bpp, SDL_ANYFORMAT);
    if (!screen) {
        open_error = bits < least_bpp
                         ? "the display has too few colours (15 bits a pixel or more needed)"
                         : SDL_GetError();
        return -1;
    }
    SDL_WM_SetCaption(win_title, win_title);
    return 0;
}

const char *view_error()
{
    return open_error;
}

void close_view()
{
    free_onion();
    free_ground();
    SDL_FreeSurface(frame);
    frame = nullptr;
    screen = nullptr;
    zoom = wanted = asked = 1;
    shown = -1;
}

// Copies one row, each pixel k times over.
template <typename T>
static void widen_row(const Uint8 *src, Uint8 *dst, int w, int k)
{
    const T *s = reinterpret_cast<const T *>(src);
    T *d = reinterpret_cast<T *>(dst);
    for (int x = 0; x < w; x++)
        for (int i = 0; i < k; i++)
            *d++ = s[x];
}

static void widen_row3(const Uint8 *s, Uint8 *d, int w, int k)
{
    for (int x = 0; x < w; x++, s += 3)
        for (int i = 0; i < k; i++, d += 3)
            memcpy(d, s, 3);
}

void scale_frame(SDL_Surface *src, SDL_Surface *dst, int k)
{
    const int bpp = src->format->BytesPerPixel;
    const int w = std::min(src->w, dst->w / k);
    const int h = std::min(src->h, dst->h / k);
    if (bpp != dst->format->BytesPerPixel || SDL_LockSurface(src) < 0)
        return;
    if (SDL_LockSurface(dst) < 0) {
        SDL_UnlockSurface(src);
        return;
    }
    for (int y = 0; y < h; y++) {
        const Uint8 *s = static_cast<const Uint8 *>(src->pixels) + y * src->pitch;
        Uint8 *d = static_cast<Uint8 *>(dst->pixels) + y * k * dst->pitch;
        switch (bpp) {
        case 1: widen_row<Uint8>(s, d, w, k); break;
        case 2: widen_row<Uint16>(s, d, w, k); break;
        case 3: widen_row3(s, d, w, k); break;
        default: widen_row<Uint32>(s, d, w, k); break;
        }
        for (int i = 1; i < k; i++)
            memcpy(d + i * dst->pitch, d, size_t(w * k * bpp));
    }
    SDL_UnlockSurface(dst);
    SDL_UnlockSurface(src);
}

static bool same_format(const SDL_PixelFormat *a, const SDL_PixelFormat *b)
{
    return a->BitsPerPixel == b->BitsPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask
           && a->Bmask == b->Bmask;
}

// The composed frame into the window, k times; below 24 bits the frame is
// full colour and is first brought down to the window's format.
static void present_zoomed()
{
    if (same_format(frame->format, screen->format)) {
        scale_frame(frame, screen, zoom);
        return;
    }
    SDL_Surface *shown_format = SDL_ConvertSurface(frame, screen->format, SDL_SWSURFACE);
    if (shown_format)
        scale_frame(shown_format, screen, zoom);
    SDL_FreeSurface(shown_format);
}

// What the window adds for the eye alone, after the frame, never into one:
// the strip under the picture, with --desktop the message on show over the
// picture's foot (or over the strip while it is shown), and last of all the
// chosen part's outline.
static void draw_additions()
{
    draw_strip(screen, zoom, shown);
    draw_banner(screen);
    draw_outline(screen, zoom, shown);
}

// At 1x with no strip the frame is composed straight into the window, as it
// always was. Behind it lies the window's ground, and on that the onion skin
// if it is on.
void show_frame(int seq)
{
    if (!screen)
        return;
    shown = seq;
    SDL_Surface *ground = onion_ground(seq);
    if (!ground)
        ground = ground_surface();
    if (screen->w == shape().w && screen->h == shape().h) {
        blit_window(screen, animation_on_show(), seq, ground);
    } else if (frame || (frame = new_frame())) {
        blit_window(frame, animation_on_show(), seq, ground);
        present_zoomed();
    }
    draw_additions();
    SDL_Flip(screen);
}

// The strip says at once what changed, playing too; the picture above it
// keeps its pixels until its own time to be drawn.
void update_strip()
{
    if (!screen || shown < 0 || strip_in == 0 || !strip_stale(shown))
        return;
    draw_strip(screen, zoom, shown);
    draw_banner(screen);  // with --desktop, in the strip while it is shown
    const int top = shape().h * zoom;
    SDL_UpdateRect(screen, 0, top, Uint32(screen->w), Uint32(screen->h - top));
}

// A resize waits for a quiet keyboard; keys_waiting's own part is seen by the
// loop's wait, which never sleeps while an event is queued. The strip shown,
// hidden or grown by a row resizes the window too.
static bool settled()
{
    return wanted == zoom && strip_in == strip_height(zoom);
}

Uint32 view_wait(Uint32 now)
{
    if (settled() || !screen)
        return never_due;
    return time_left(now, last_key, zoom_quiet);
}

int frame_on_show()
{
    return shown < 0 ? -1 : shown % animation_shown().frames;
}

int view_zoom()
{
    return zoom;
}

// Resizes the window to 128k wide, with the strip if asked under the 128k
// square; false, at the old size, if it can't be.
static bool resize_window(int k, bool strip)
{
    SDL_Surface *resized = SDL_SetVideoMode(shape().w * k, window_h(k, strip), win_bpp, SDL_ANYFORMAT);
    if (!resized)
        resized = SDL_SetVideoMode(shape().w * zoom, shape().h * zoom + strip_in, win_bpp, SDL_ANYFORMAT);
    screen = resized;
    strip_lost();
    if (!screen) {  // the old surface is gone with the old mode: nothing left to show in
        tell("Couldn't open the window: %s\n", SDL_GetError());
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return false;
    }
    return screen->w == shape().w * k && screen->h == window_h(k, strip);
}

// The window manager's frame is known once it has framed the window, so the
// room is asked again at each step. A step that can't be taken (+ at the
// largest) leaves the zoom asked as it was: hiding the strip brings back
// the zoom its room cost.
void zoom_view(int step)
{
    const int k = std::clamp(wanted + step, 1, largest_zoom());
    if (k != wanted)
        asked = wanted = k;
}

void key_pressed(Uint32 now)
{
    last_key = now;
}

// The resize waits until the keys have been quiet a moment: a quick run of
// presses is one resize, to the size they add up to. Whatever arrives while
// SDL resizes is kept for the loop (keys_before_resize, keys_after_resize).
void settle_view(Uint32 now)
{
    if (settled() || !screen || Uint32(now - last_key) < zoom_quiet || keys_waiting())
        return;
    if (!frame && !(frame = new_frame())) {
        wanted = zoom;  // no memory for the zoomed frame: the window stays as it is
        if ((strip_in > 0) != strip_shown())
            toggle_strip();
        return;
    }
    wanted = std::min(asked, largest_zoom());  // the strip shown may take the room of a zoom step
    const bool strip = strip_shown();
    const int strip_h = strip_height(wanted);
    keys_before_resize();
    if (resize_window(wanted, strip)) {
        zoom = wanted;
        strip_in = strip_h;
    } else {
        wanted = zoom;
        if ((strip_in > 0) != strip)
            toggle_strip();
        strip_in = strip_height(zoom);  // a strip grown by a row is cut, not tried again each pass
    }
    if (shown >= 0)
        show_frame(shown);  // a resized window is blank until drawn again
    keys_after_resize();
}
