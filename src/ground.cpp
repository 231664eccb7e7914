// Ground: what the window shows behind the figure, where the art is
// transparent: magenta, checks, black or white, cycled with G. With --alpha
// the checks come first: a shadow over magenta looks like a smear of paint.
// The window's alone: exports, the placement and its history never see it.
#include <string>

#include "config.h"

static size_t steps;           // G presses, kept below grounds.size()
static SDL_Surface *painted;   // a frame's size, in the frame format
static size_t painted_which;   // the ground painted on it, 0 for none yet

// The ground on show, in grounds: magenta (0) at start, or with --alpha the checks.
static size_t ground_index()
{
    return (steps + (usealpha ? alpha_ground : 0)) % grounds.size();
}

void cycle_ground()
{
    steps = (steps + 1) % grounds.size();
    picture_changed();
}

const char *ground_name()
{
    return grounds[ground_index()].name;
}

// The title names the ground once G has changed it: the window at start keeps its title.
const char *ground_title()
{
    static std::string text;
    text = steps ? std::string("  ground ") + ground_name() : "";
    return text.c_str();
}

static Uint32 mapped(const SDL_Color &c)
{
    return SDL_MapRGB(painted->format, c.r, c.g, c.b);
}

// The dark squares are the ground's own colour; the light ones lie where
// the square's column and row are both even or both odd.
static void paint()
{
    const groundcolour &ground = grounds[ground_index()];
    SDL_FillRect(painted, nullptr, mapped(ground.colour));
    if (!ground.checks)
        return;
    for (int y = 0; y < painted->h; y += check_side)
        for (int x = (y / check_side % 2) * check_side; x < painted->w; x += 2 * check_side) {
            SDL_Rect r = {Sint16(x), Sint16(y), Uint16(check_side), Uint16(check_side)};
            SDL_FillRect(painted, &r, mapped(check_light));
        }
}

SDL_Surface *ground_surface()
{
    const size_t which = ground_index();
    if (!which || (!painted && !(painted = new_frame())))
        return nullptr;
    if (painted_which != which) {
        paint();
        painted_which = which;
    }
    return painted;
}

void free_ground()
{
    SDL_FreeSurface(painted);
    painted = nullptr;
    painted_which = 0;
}
