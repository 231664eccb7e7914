// The message's band: at the foot of the window, its full width, the message
// whole in as many rows as it needs, the same size at every zoom and depth;
// nothing without a message or without --desktop; rows broken between words.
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

TEST_F(banner, AtTheFootTheSameSizeAtEveryZoomAndDepth)
{
    desktop = true;
    const int one = drawn(one_row, 1, 32);
    ASSERT_GE(one, 12);  // a row of text that can be read
    for (int bpp : {16, 24, 32})
        for (int k : {1, 2, 3, 8}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << k << "x");
            EXPECT_EQ(drawn(one_row, k, bpp), one);
        }
}

TEST_F(banner, ALongMessageWholeInAsManyRowsAsItNeeds)
{
    desktop = true;
    const int row = drawn(one_row, 1, 32) - 2 * banner_margin;
    const std::string refused = "out-placement.txt kept: line 3: expected a frame number 0 to 7 after "
                                "\"frame\"; mend it and press L";
    const int h = drawn(refused, 1, 32);
    EXPECT_GT(h, 3 * row + 2 * banner_margin) << "more rows than the three it was cut to";
    EXPECT_EQ((h - 2 * banner_margin) % row, 0);
    // Wider, the same message takes fewer rows; each row of it a whole one.
    EXPECT_LT(drawn(refused, 3, 32), h);
}

}  // namespace

// Rows are made of whole words: each word of a long message comes out whole,
// in order, on one row or, where a word is wider than the window, split only
// after a hyphen, a slash or an underscore.
TEST(wrap, WholeWordsAndLongPathsAtTheirJoins)
{
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font *font = open_font(window_text_size);
    ASSERT_NE(font, nullptr);
    struct wrapcase {
        std::string text;
        int width;
        std::vector<std::string> rows;
    };
    const std::vector<wrapcase> cases = {
        {"no part chosen", 2000, {"no part chosen"}},
        {"out-placement-unsaved.txt", text_width(font, "out-placement-unsaved."), {"out-placement-", "unsaved.txt"}},
        {"kept in /home/ann/hero/out-placement-unsaved.txt", text_width(font, "/home/ann/hero/out-"),
         {"kept in", "/home/ann/hero/out-", "placement-", "unsaved.txt"}},
    };
    for (const wrapcase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wrap_line(font, c.text, c.width), c.rows);
    }
    // Word by word, at every width a word fits: no word broken.
    const std::string text = "out-placement.txt can't be read (line 3: expected a frame number 0 to 7 after "
                             "\"frame\"); the placement is kept in unsaved.txt";
    for (int width = text_width(font, "out-placement.txt"); width < 400; width += 7) {
        std::string joined;
        for (const std::string &r : wrap_line(font, text, width)) {
            EXPECT_LE(text_width(font, r), width) << r;
            joined += (joined.empty() ? "" : " ") + r;
        }
        EXPECT_EQ(joined, text) << "at " << width;
    }
    TTF_CloseFont(font);
    TTF_Quit();
}
