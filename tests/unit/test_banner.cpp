// The message's band: at the foot of the window, its full width, in a few
// rows at most, k times as tall at zoom k, at every depth; nothing without a
// message or without --desktop.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

// Runs of true in flags: (first, last) of each.
std::vector<std::pair<int, int>> runs(const std::vector<bool> &flags)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < int(flags.size()); i++)
        if (flags[size_t(i)] && (i == 0 || !flags[size_t(i) - 1]))
            out.push_back({i, i});
        else if (flags[size_t(i)])
            out.back().second = i;
    return out;
}

// Read from the band's pixels: a message longer than its rows ends its last
// row in an ellipsis, three dots as wide as they are tall, low in the row,
// after a space.
TEST_F(banner, TheLastRowOfALongMessageEndsInAnEllipsis)
{
    desktop = true;
    std::string text;
    for (int i = 0; i < 40; i++)
        text += "walk cycle frame " + std::to_string(i) + " ";
    const int k = 3;  // large enough for the dots to stand apart
    post_message(text, 0, message_time);
    SDL_Surface *s = window_at(k, 32);
    ASSERT_NE(s, nullptr);
    draw_banner(s);
    const int top = s->h - band_height(s);
    auto ink = [&](int x, int y) { return pixel_at(s, x, y).g > 128; };  // the ink is light, the paper dark
    std::vector<bool> inked_rows;
    for (int y = top; y < s->h; y++) {
        bool any = false;
        for (int x = 0; x < s->w && !any; x++)
            any = ink(x, y);
        inked_rows.push_back(any);
    }
    const auto rows = runs(inked_rows);
    ASSERT_EQ(rows.size(), size_t(banner_rows));
    const int y0 = top + rows.back().first, y1 = top + rows.back().second;
    std::vector<bool> inked_columns;
    for (int x = 0; x < s->w; x++) {
        bool any = false;
        for (int y = y0; y <= y1 && !any; y++)
            any = ink(x, y);
        inked_columns.push_back(any);
    }
    const auto marks = runs(inked_columns);
    ASSERT_GE(marks.size(), size_t(4));
    const auto dots = std::vector<std::pair<int, int>>(marks.end() - 3, marks.end());
    const int width = dots[0].second - dots[0].first + 1;
    for (const auto &d : dots) {
        SCOPED_TRACE(testing::Message() << "a dot at x " << d.first << " to " << d.second);
        EXPECT_LE(std::abs(d.second - d.first + 1 - width), 1);
        int high = s->h, low = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = d.first; x <= d.second; x++)
                if (ink(x, y)) {
                    high = std::min(high, y);
                    low = std::max(low, y);
                }
        EXPECT_LE(std::abs((low - high + 1) - width), 1) << "not as tall as it is wide";
        EXPECT_LT((low - high + 1) * 3, y1 - y0 + 1) << "taller than a dot";
        EXPECT_GT(high, (y0 + y1) / 2) << "not low in the row";
    }
    const int gap = dots[1].first - dots[0].second;
    EXPECT_GT(dots[0].first - (marks.end() - 4)->second, gap) << "no space before the ellipsis";
    SDL_FreeSurface(s);
}

}  // namespace
