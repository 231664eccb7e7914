// Pointer: a left click chooses the part on top under it, a drag moves that
// part through the move keys' own move and undo step, the wheel zooms.
#include <algorithm>

#include "config.h"

static bool dragging;
static int drag_frame;            // the frame the drag moves, -1 for every frame
static int press_x, press_y;      // the figure pixel pressed
static int drag_zoom;             // the zoom at the press, which press_x and press_y are counted in
static int moved_x, moved_y;      // how far the drag has moved the part so far
static int at_x, at_y;            // the last motion's window pixel
static bool motion;               // a motion not yet followed

// With --alpha a part draws where its own alpha is above 0 (and it is not
// magenta, which the composer leaves out too); else where it is not magenta.
static bool draws_at(SDL_Surface *image, int x, int y)
{
    if (SDL_Surface *own = usealpha ? image_rgba(image) : nullptr) {
        const Uint8 *p = static_cast<const Uint8 *>(own->pixels) + long(y) * own->pitch + x * 4;
        return p[3] > 0 && !(p[0] == key_r && p[1] == key_g && p[2] == key_b);
    }
    return !(image->flags & SDL_SRCCOLORKEY) || read_pixel(image, x, y) != image->format->colorkey;
}

// The frame's pixels part covers, within the frame: x0..x1 and y0..y1
// exclusive, and where its image starts (frame pixel x lies at image pixel x - ox).
struct span {
    SDL_Surface *image;
    int x0, y0, x1, y1, ox, oy;
};

static bool covers(int frame, int part, span &s)
{
    SDL_Rect from, to;
    if (!place_part(animation_on_show(), frame, part, s.image, from, to))
        return false;
    s.x0 = std::max(0, int(to.x));
    s.y0 = std::max(0, int(to.y));
    s.x1 = std::min(shape().w, to.x + from.w);
    s.y1 = std::min(shape().h, to.y + from.h);
    s.ox = to.x - from.x;
    s.oy = to.y - from.y;
    return s.x0 < s.x1 && s.y0 < s.y1;
}

int part_at(int frame, int x, int y)
{
    for (int part = int(shape().parts.size()) - 1; part >= 0; part--) {
        span s;
        if (covers(frame, part, s) && x >= s.x0 && x < s.x1 && y >= s.y0 && y < s.y1
            && draws_at(s.image, x - s.ox, y - s.oy))
            return part;
    }
    return -1;
}

bool part_box(int frame, int part, SDL_Rect &box)
{
    span s;
    if (!covers(frame, part, s))
        return false;
    int x0 = shape().w, y0 = shape().h, x1 = -1, y1 = -1;
    for (int y = s.y0; y < s.y1; y++)
        for (int x = s.x0; x < s.x1; x++)
            if (draws_at(s.image, x - s.ox, y - s.oy)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return false;
    box = {Sint16(x0), Sint16(y0), Uint16(x1 - x0 + 1), Uint16(y1 - y0 + 1)};
    return true;
}

// The window pixel's figure pixel at zoom k, rounded down (SDL 1.2 keeps the
// pointer within the window, but a negative one would round the same way).
static int figure_pixel(int v, int k)
{
    return v >= 0 ? v / k : -((-v + k - 1) / k);
}

// The part moves by the figure pixels the pointer has travelled since the
// press, less what it has moved already; move_part stops it at the limit.
// What moved so far shows, and is saved as you go, as a key's move is.
void follow_pointer()
{
    if (!dragging || !motion)
        return;
    motion = false;
    const int part = chosen_part(), k = view_zoom();
    if (k != drag_zoom)
        return;  // a resize under the drag: the pointer's pixel means another figure pixel now
    animation_tuning &t = change_animation_tuning();
    const shift &s = t.shifts[size_t(drag_frame < 0 ? 0 : drag_frame)][size_t(part)];
    const shift before = s;
    if (!move_part(t, part, drag_frame, figure_pixel(at_x, k) - press_x - moved_x,
                   figure_pixel(at_y, k) - press_y - moved_y))
        return;
    moved_x += s.dx - before.dx;
    moved_y += s.dy - before.dy;
    tuning_so_far();
}

// The drag is one change from the press: what moved is one step of the undo
// history (none if nothing moved).
static void end_drag()
{
    if (!dragging)
        return;
    follow_pointer();
    dragging = false;
    end_tuning();
}

// Paused, the drag moves the part in the frame on show, or with Shift held
// at the press in every frame; playing, in every frame.
static void press(int x, int y)
{
    end_drag();
    const int k = view_zoom(), frame = frame_on_show();
    if (frame < 0 || x < 0 || y < 0 || x >= shape().w * k || y >= shape().h * k)
        return;  // nothing on show yet, or below the picture
    press_x = x / k;
    press_y = y / k;
    drag_zoom = k;
    pick_part(part_at(frame, press_x, press_y));
    picture_changed();  // the outline moves to the part chosen
    if (chosen_part() < 0)
        return;
    begin_tuning();
    dragging = true;
    motion = false;
    moved_x = moved_y = 0;
    drag_frame = paused() && !(SDL_GetModState() & KMOD_SHIFT) ? frame : -1;
}

// The wheel zooms as + and - do, and like them waits for a quiet moment to
// resize; it ends a drag as a key does.
static void wheel(int step)
{
    end_drag();
    key_pressed(SDL_GetTicks());
    zoom_view(step);
}

// A drag ends at the release, inside the window or out, when the window
// loses the pointer or the focus, at a turn of the wheel, at a key press
// other than a modifier (the key then acts on what the drag left: Ctrl+Z
// takes the drag back), and at the first motion after a resize has changed
// the zoom.
void pointer_event(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            press(event.button.x, event.button.y);
        else if (event.button.button == SDL_BUTTON_WHEELUP)
            wheel(+1);
        else if (event.button.button == SDL_BUTTON_WHEELDOWN)
            wheel(-1);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
        if (!dragging || (event.type == SDL_MOUSEBUTTONUP && event.button.button != SDL_BUTTON_LEFT))
            break;
        at_x = event.type == SDL_MOUSEMOTION ? event.motion.x : event.button.x;
        at_y = event.type == SDL_MOUSEMOTION ? event.motion.y : event.button.y;
        motion = true;
        if (event.type == SDL_MOUSEBUTTONUP || view_zoom() != drag_zoom)
            end_drag();
        break;
    case SDL_ACTIVEEVENT:
        if (!event.active.gain && (event.active.state & (SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS)))
            end_drag();
        break;
    case SDL_KEYDOWN:
        if (!is_modifier(event.key.keysym.sym))
            end_drag();
        break;
    case SDL_QUIT:
        end_drag();
        break;
    }
}
