// Shared pieces of the unit tests: SDL's dummy display, plain surfaces and their pixels.
#pragma once

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "tumblix.h"

struct rgb {
    Uint8 r, g, b;
    bool operator==(const rgb &o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const rgb &o) const { return !(*this == o); }
};
std::ostream &operator<<(std::ostream &os, const rgb &c);

constexpr rgb magenta{255, 0, 255};

// Brings up SDL's video as tumblix does (a 128 x 128 window, any depth),
// under the dummy driver, for every test; shuts it down after.
class display : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    SDL_Surface *screen = nullptr;  // the window's surface
};

// A surface of the given size in the display's pixel format, filled with one
// colour and carrying no colour key.
SDL_Surface *display_surface(int w, int h, rgb fill);

// Gives a display-format surface the magenta key, as tumblix keys its images.
SDL_Surface *keyed(SDL_Surface *s);

void fill(SDL_Surface *s, int x, int y, int w, int h, rgb c);
rgb pixel_at(SDL_Surface *s, int x, int y);

// Changes the tuning as the program does, outside the undo history.
template <typename Change>
void retune(Change change)
{
    begin_tuning();
    change(change_tuning());
    end_tuning(false);
}
