// The message's band: at the foot of the window, its full width, in a few
// rows at most, k times as tall at zoom k, at every depth; nothing without a
// message or without --desktop.
#include <string>

#include "config.h"
#include "support.h"

namespace {

class banner : public display {
protected:
    void TearDown() override
    {
        follow_messages(0x7FFFFFFF);  // the message has ended
        desktop = false;
        close_banner();
        display::TearDown();
    }
};

SDL_Surface *window_at(int k, int bpp)
{
    const bool high = bpp == 16;
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, default_w * k, default_h * k, bpp, high ? 0xF800 : 0xFF0000,
                                          high ? 0x07E0 : 0xFF00, high ? 0x001F : 0xFF, 0);
    if (s)
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, key_r, key_g, key_b));
    return s;
}

// The height of the band: the rows at the foot where nothing of the ground
// is left; every row above untouched.
int band_height(SDL_Surface *s)
{
    const rgb ground = pixel_at(s, 0, 0);
    auto ground_in_row = [&](int y) {
        int n = 0;
        for (int x = 0; x < s->w; x++)
            n += pixel_at(s, x, y) == ground;
        return n;
    };
    int top = s->h;
    while (top > 0 && ground_in_row(top - 1) == 0)
        top--;
    for (int y = 0; y < top; y++)
        if (ground_in_row(y) != s->w)
            return -1;
    return s->h - top;
}

// The band of text over the picture, drawn as the view draws it.
int drawn(const std::string &text, int k, int bpp)
{
    post_message(text, 0, message_time);
    SDL_Surface *s = window_at(k, bpp);
    if (!s)
        return -2;
    draw_banner(s);
    const int h = band_height(s);
    SDL_FreeSurface(s);
    return h;
}

const std::string one_row = "saved 12 files";
const std::string many_rows(300, 'x');

TEST_F(banner, NothingWithoutAMessage)
{
    desktop = true;
    EXPECT_EQ(drawn("", 1, 32), 0);
    desktop = false;
    EXPECT_EQ(drawn(one_row, 1, 32), 0);
}

TEST_F(banner, AtTheFootScaledWithTheWindowAtEveryDepth)
{
    desktop = true;
    const int one = drawn(one_row, 1, 32);
    ASSERT_GE(one, 12);  // a row of text that can be read
    for (int bpp : {16, 24, 32})
        for (int k : {1, 2, 3, 8}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << k << "x");
            const int h = drawn(one_row, k, bpp);
            EXPECT_GE(h, k * one - k);
            EXPECT_LE(h, k * one + k);
        }
}

TEST_F(banner, ALongMessageInThreeRowsAtMost)
{
    desktop = true;
    const int row = drawn(one_row, 1, 32) - 2 * banner_margin;
    EXPECT_EQ(drawn("Couldn't read out-placement.txt: line 1: expected a number", 1, 32), 3 * row + 2 * banner_margin);
    EXPECT_EQ(drawn(many_rows, 1, 32), banner_rows * row + 2 * banner_margin);
    EXPECT_LE(drawn(many_rows, 1, 32), default_h / 2);
}

}  // namespace
