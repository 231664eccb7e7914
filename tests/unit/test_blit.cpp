// Frame composer: where every layer lands, in which order, and what clips or stays transparent.
#include <climits>
#include <cmath>
#include <sstream>
#include <vector>

#include "support.h"

namespace {

// A part as an artist might draw it, reduced to a solid rectangle with a
// magenta hole through which the layers below must show.
struct sprite {
    int w, h;
    rgb colour;
    SDL_Rect hole;  // in the sprite's own pixels
};

// The picture a frame must give, painted pixel by pixel from the fixture.
struct picture {
    int w, h;
    std::vector<rgb> px;
    // The picture starts wholly magenta, the ground that shows wherever no layer paints.
    picture(int w, int h) : w(w), h(h), px(size_t(w) * size_t(h), magenta) {}
    // Coordinates are long and each pixel is clipped on its own, so a shift of 65536 stays far
    // outside the picture. In SDL_Rect's 16-bit fields it would wrap to 0.
    void draw(const sprite &s, long x, long y)
    {
        for (int sy = 0; sy < s.h; sy++)
            for (int sx = 0; sx < s.w; sx++) {
                // A pixel in the hole is skipped, not painted, so whatever earlier draws put there
                // stays visible.
                const bool hole = sx >= s.hole.x && sx < s.hole.x + s.hole.w &&
                                  sy >= s.hole.y && sy < s.hole.y + s.hole.h;
                const long tx = x + sx, ty = y + sy;
                if (!hole && tx >= 0 && tx < w && ty >= 0 && ty < h)
                    px[size_t(ty) * size_t(w) + size_t(tx)] = s.colour;
            }
    }
};

::testing::AssertionResult shows(SDL_Surface *s, const picture &want)
{
    // The sizes must agree first, because the loops below run over the expected size and would
    // otherwise read outside the surface.
    if (s->w != want.w || s->h != want.h)
        return ::testing::AssertionFailure() << "surface is " << s->w << "x" << s->h;
    int bad = 0;
    std::ostringstream first;
    for (int y = 0; y < want.h; y++)
        for (int x = 0; x < want.w; x++) {
            const rgb got = pixel_at(s, x, y), exp = want.px[size_t(y) * size_t(want.w) + size_t(x)];
            // The count goes up only for a differing pixel, since && stops at a match. All
            // differences are counted but just the first five are described, which keeps the
            // message short.
            if (got != exp && bad++ < 5)
                first << " (" << x << "," << y << ") is " << got << " not " << exp << ";";
        }
    if (bad)
        return ::testing::AssertionFailure() << bad << " pixels differ:" << first.str();
    return ::testing::AssertionSuccess();
}

const rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
const rgb yellow{255, 255, 0}, cyan{0, 255, 255}, white{255, 255, 255};

// The body's sway, frame by frame.
const int swayx[8] = {3, 1, 0, 0, -1, -3, 0, 0};
// Read together with swayx: frame 0 moves the body by (3, 5), from its centred place (49, 49) to
// (52, 54).
const int swayy[8] = {5, 3, 0, 2, 5, 3, 0, 2};

// Frame i of each part is i pixels larger than frame 0 in one direction, so
// every slot looks different and odd and even sizes are both centred.
sprite legs_frame(int i) { return {21, 41 + i, red, {0, 0, 3, 3}}; }
// The arms grow in width, from 9 in frame 0 to 16 in frame 7. The legs and the face grow in height
// instead.
sprite arml_frame(int i) { return {9 + i, 51, green, {2, 2, 3, 3}}; }
sprite armr_frame(int i) { return {9 + i, 51, blue, {4, 40, 3, 3}}; }
sprite face_frame(int i) { return {11, 11 + i, cyan, {5, 1, 1, 1}}; }
// The feet get narrower, from 35 in frame 0 to 28 in frame 7; the hole's columns 15 to 19 fit
// inside at each of these widths.
sprite feet_frame(int i) { return {35 - i, 5, white, {15, 2, 5, 1}}; }
const sprite body = {31, 31, yellow, {8, 20, 4, 4}};

// Stretches the hole over the whole sprite but keeps its size, so make paints it all magenta and
// picture::draw skips each of its pixels. Both sides of a comparison thus treat the part as
// invisible.
sprite blank(sprite s)
{
    s.hole = {0, 0, Uint16(s.w), Uint16(s.h)};
    return s;
}

// The values are in pixels. armw spreads the arms: it is added to the left arm's x and subtracted
// from the right arm's, so a negative value crosses them.
struct offsets {
    int bgoffx, bgoffy, armoffy, faceoffy, armw;
};

// The hole is painted in magenta before the colour key is set, so a keyed blit leaves it out. The
// caller owns the surface.
SDL_Surface *make(const sprite &s)
{
    SDL_Surface *surface = display_surface(s.w, s.h, s.colour);
    fill(surface, s.hole.x, s.hole.y, s.hole.w, s.hole.h, magenta);
    return keyed(surface);
}

// Fills the five sequences and the body image with the fixture's parts;
// with only_body, every part but the body is wholly magenta.
class composer : public display {
protected:
    // The descriptions behind the surfaces in art, kept so that expect can paint the same parts.
    // The first index follows the order given here and is used as a bare number in build and
    // expect.
    sprite parts[5][8];  // legs, left arm, right arm, face, feet
    // A test that wants another body changes this before calling build, which makes bgnd from it.
    sprite torso = body;

    void SetUp() override
    {
        display::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure is
        // checked here before surfaces are made without a display.
        ASSERT_FALSE(HasFatalFailure());
        build(false);
    }
    void TearDown() override
    {
        // The surfaces go back while SDL is still up; the base TearDown then calls SDL_Quit.
        release();
        display::TearDown();
    }
    void build(bool only_body)
    {
        // SetUp has already built a full set when a test calls build again, so the old surfaces
        // are freed before their pointers are overwritten.
        release();
        for (int i = 0; i < 8; i++) {
            const sprite frame[5] = {legs_frame(i), arml_frame(i), armr_frame(i), face_frame(i), feet_frame(i)};
            for (int k = 0; k < 5; k++)
                parts[k][i] = only_body ? blank(frame[k]) : frame[k];
            art[part_legs][i] = make(parts[0][i]);
            art[part_arml][i] = make(parts[1][i]);
            art[part_armr][i] = make(parts[2][i]);
            art[part_face][i] = make(parts[3][i]);
            art[part_feet][i] = make(parts[4][i]);
        }
        bgnd = make(torso);
    }
    void release()
    {
        for (sequence *s : {&art[part_legs], &art[part_arml], &art[part_armr], &art[part_face], &art[part_feet]})
            for (SDL_Surface *&f : *s) {
                SDL_FreeSurface(f);
                // Clearing the pointer lets release run again, from build or TearDown, without
                // freeing a surface twice; SDL_FreeSurface ignores null.
                f = nullptr;
            }
        SDL_FreeSurface(bgnd);
        bgnd = nullptr;
    }
    static void set(const offsets &o)
    {
        retune([&o](tuning_value &t) { t.offsets = {o.bgoffx, o.bgoffy, o.armoffy, o.faceoffy, o.armw}; });
    }
    // Each layer centred on a w x h target, shifted as the layer table says.
    picture expect(int frame, const offsets &o, int w, int h) const
    {
        // The remainder of a negative number is negative or zero in C++, so 8 is added and the
        // remainder taken again: -1 gives -1, then 7.
        const int i = ((frame % 8) + 8) % 8;
        picture p(w, h);
        // Each half is rounded down on its own: a 31-wide body on a 128-wide target lands at 64 -
        // 15 = 49, whereas (128 - 31) / 2 would give 48.
        auto put = [&](const sprite &s, long dx, long dy) { p.draw(s, w / 2 - s.w / 2 + dx, h / 2 - s.h / 2 + dy); };
        // The order of these calls is the stacking order, from the legs at the back to the feet in
        // front; swapping two changes which colour wins where they overlap.
        put(parts[0][i], 0, 0);
        put(parts[1][i], o.armw, o.armoffy);
        // The value is widened before it is negated, so the sign change can't overflow an int.
        put(parts[2][i], -long(o.armw), o.armoffy);
        // Only the body sways; its sway and its offset add up, in long.
        put(torso, long(swayx[i]) + o.bgoffx, long(swayy[i]) + o.bgoffy);
        put(parts[3][i], 0, o.faceoffy);
        put(parts[4][i], 0, 0);
        return p;
    }
};

TEST_F(display, CentresAnImageOfAnySizeAndShiftsIt)
{
    // tw and th are the target's size, w and h the image's, x and y the expected corner. For 37 x
    // 5 on 64 x 48 that is 32 - 18 = 14 and 24 - 2 = 22; an image larger than the target gets a
    // negative corner.
    struct {
        int tw, th, w, h, x, y;
    } cases[] = {
        {128, 128, 37, 37, 46, 46},     {128, 128, 128, 128, 0, 0}, {128, 128, 200, 200, -36, -36},
        {128, 128, 37, 200, 46, -36},   {128, 128, 1, 1, 64, 64},   {64, 48, 37, 5, 14, 22},
        {129, 127, 38, 3, 45, 62},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " on " << c.tw << "x" << c.th);
        SDL_Surface *target = display_surface(c.tw, c.th, magenta);
        SDL_Rect r;
        rect_center(target, &r, c.w, c.h);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.w, c.w);
        EXPECT_EQ(r.h, c.h);

        // For the 1 x 1 image the hole starts outside the sprite, so SDL clips the fill to nothing
        // and the single pixel stays cyan.
        const sprite s = {c.w, c.h, cyan, {1, 1, 2, 2}};
        SDL_Surface *src = make(s);
        // The shift of 3 right and 2 up comes on top of the centring, so the same table also gives
        // the expected place of the drawn image.
        EXPECT_EQ(blit_center(target, src, 3, -2), 0);
        picture want(c.tw, c.th);
        want.draw(s, c.x + 3, c.y - 2);
        EXPECT_TRUE(shows(target, want));
        SDL_FreeSurface(src);
        SDL_FreeSurface(target);
    }
}

// The 31 x 31 body sits at (49, 49) unswayed; frame numbers count by their low three bits.
TEST_F(composer, SwaysTheBodyByFrame)
{
    // The other parts are wholly magenta here, so a picture holding just the body is the complete
    // expected result.
    build(true);
    // INT_MIN is a multiple of 8 and so acts as frame 0, while INT_MAX ends in three set bits and
    // acts as frame 7. Likewise -7 acts as frame 1.
    struct {
        int frame, x, y;
    } cases[] = {
        {0, 52, 54}, {1, 50, 52}, {2, 49, 49}, {3, 49, 51}, {4, 48, 54}, {5, 46, 52}, {6, 49, 49}, {7, 49, 51},
        {8, 52, 54}, {9, 50, 52}, {-1, 49, 51}, {-7, 50, 52}, {-8, 52, 54}, {INT_MIN, 52, 54}, {INT_MAX, 49, 51},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "frame " << c.frame);
        blit_nana(screen, c.frame);
        picture want(128, 128);
        want.draw(body, c.x, c.y);
        EXPECT_TRUE(shows(screen, want));
    }
}

// Frame 2, no sway, arms spread by 2: points worked out by hand from the parts' sizes.
TEST_F(composer, StacksLayersInOrderAndSeesThroughMagenta)
{
    set({0, 0, 0, 0, 2});
    blit_nana(screen, 2);
    // The top left corners at this frame are legs (54, 43), left arm (61, 39), right arm (57, 39),
    // body (49, 49), face (59, 58) and feet (48, 62). The body's hole thus starts at (57, 69), and
    // the probe at (58, 70) falls through it onto the right arm. Changing a part's size or hole
    // means working these points out again.
    struct {
        int x, y;
        rgb colour;
        const char *why;
    } probes[] = {
        {55, 47, red, "legs alone"},
        {56, 44, magenta, "hole in the legs shows the ground"},
        {57, 44, blue, "right arm over the legs"},
        {64, 42, blue, "right arm over the left arm"},
        {69, 42, green, "left arm alone, 2 right of centre"},
        {62, 80, green, "hole in the right arm shows the left arm"},
        {58, 60, yellow, "body over the right arm"},
        {58, 70, blue, "hole in the body shows the right arm"},
        {64, 60, cyan, "face over the body"},
        {64, 59, yellow, "hole in the face shows the body"},
        {50, 64, white, "feet over the body"},
        {64, 64, cyan, "hole in the feet shows the face"},
        {47, 64, magenta, "ground left of the feet"},
    };
    for (const auto &p : probes)
        EXPECT_EQ(pixel_at(screen, p.x, p.y), p.colour) << p.why << " at (" << p.x << "," << p.y << ")";
}

// A ground given in place of the magenta fill: the layers go over it
// exactly as over magenta, and the ground shows wherever they are magenta.
TEST_F(composer, DrawsOverAGroundGiven)
{
    set({0, 0, 0, 0, 2});
    blit_nana(screen, 2);
    SDL_Surface *plain = display_surface(128, 128, magenta);
    // The result over magenta is copied because the second blit_nana draws over the same screen.
    SDL_BlitSurface(screen, nullptr, plain, nullptr);
    const rgb grey{90, 90, 90};
    SDL_Surface *ground = display_surface(128, 128, grey);
    blit_nana(screen, 2, ground);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            // No part is painted in magenta, so a magenta pixel in the copy means that no layer
            // covered it and the grey ground must be seen there.
            const rgb want = pixel_at(plain, x, y) == magenta ? grey : pixel_at(plain, x, y);
            ASSERT_EQ(pixel_at(screen, x, y), want) << "at (" << x << "," << y << ")";
        }
    SDL_FreeSurface(ground);
    SDL_FreeSurface(plain);
}

// The onion skin's ground is the frame before, each channel 64/255 of the
// way from magenta toward it, rounded to nearest.
TEST_F(composer, OnionGroundIsTheFrameBeforeFadedTowardMagenta)
{
    EXPECT_EQ(onion_ground(3), nullptr);  // off
    // The switch outlives the test, so it is toggled back at the end; the null check above relies
    // on starting with it off.
    toggle_onion();
    // Frame 0 tests the wrap: the frame before it is 7.
    for (int frame : {3, 0}) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        // Adding 7 steps one frame back modulo 8 without going negative: 3 + 7 = 10 acts as frame
        // 2. The screen then holds the unfaded frame to compare with.
        blit_nana(screen, frame + 7);
        SDL_Surface *ground = onion_ground(frame);
        ASSERT_NE(ground, nullptr);
        for (int y = 0; y < 128; y++)
            for (int x = 0; x < 128; x++) {
                const rgb b = pixel_at(screen, x, y);
                // The weights 191 and 64 add up to 255, and the extra 127 turns the truncating
                // division into rounding to nearest. A channel of 0 against a key of 255 gives
                // (48705 + 127) / 255 = 191.
                auto fade = [](int key, int c) { return Uint8((key * 191 + c * 64 + 127) / 255); };
                const rgb want{fade(255, b.r), fade(0, b.g), fade(255, b.b)};
                ASSERT_EQ(pixel_at(ground, x, y), want) << "at (" << x << "," << y << ")";
            }
    }
    toggle_onion();
    free_onion();
}

// The onion fade rounded to nearest on colours where rounding matters: the
// frame before shows every value of red and blue, and many of green.
TEST_F(composer, OnionFadeRoundsEveryValue)
{
    build(true);
    SDL_Surface *ramp = display_surface(128, 128, magenta);
    // Red is 2x plus the low bit of y, so the 128 columns and two row parities cover 0 to 255;
    // blue does the same with x and y swapped. The pixel (3, 4) gets red 6, green 33 and blue 9.
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)  // never magenta: at (127, 127) green is 246
            fill(ramp, x, y, 1, 1, {Uint8(2 * x + (y & 1)), Uint8((7 * x + 3 * y) & 255), Uint8(2 * y + (x & 1))});
    // The ramp takes the place of frame 2's legs, so the old surface is freed first. From then on
    // art owns the ramp and release frees it. At 128 x 128 it is centred at (0, 0) and fills the
    // window, with only the body on top.
    SDL_FreeSurface(art[part_legs][2]);
    art[part_legs][2] = keyed(ramp);
    toggle_onion();
    blit_nana(screen, 2);
    SDL_Surface *ground = onion_ground(3);
    ASSERT_NE(ground, nullptr);
    // The expected value is worked out in floating point, apart from integer rounding tricks.
    // Exact halves can't occur, because 255 is odd, so the way lround treats them doesn't matter.
    auto fade = [](double key, double c) { return Uint8(std::lround(key + (c - key) * 64 / 255)); };
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            const rgb b = pixel_at(screen, x, y);
            const rgb want{fade(255, b.r), fade(0, b.g), fade(255, b.b)};
            ASSERT_EQ(pixel_at(ground, x, y), want) << "at (" << x << "," << y << ") over " << b;
        }
    toggle_onion();
    free_onion();
}

TEST_F(composer, ComposesEveryFrameOffsetAndTarget)
{
    // Offsets left out of a row are zero. In the 1 x 1 case the only pixel is (17, 2) of the feet,
    // which lies in their hole, so the face's cyan must show.
    struct {
        const char *name;
        int frame;
        offsets o;
        int w, h;
    } cases[] = {
        {"frame 0", 0, {}, 128, 128},
        {"frame 1", 1, {}, 128, 128},
        {"frame 2", 2, {}, 128, 128},
        {"frame 3", 3, {}, 128, 128},
        {"frame 4", 4, {}, 128, 128},
        {"frame 5", 5, {}, 128, 128},
        {"frame 6", 6, {}, 128, 128},
        {"frame 7", 7, {}, 128, 128},
        {"frame 8 is frame 0", 8, {}, 128, 128},
        {"frame 9 is frame 1", 9, {}, 128, 128},
        {"frame -1 is frame 7", -1, {}, 128, 128},
        {"body right", 0, {7, 0, 0, 0, 0}, 128, 128},
        {"body left", 4, {-2, 0, 0, 0, 0}, 128, 128},
        {"body up", 1, {0, -6, 0, 0, 0}, 128, 128},
        {"arms down", 2, {0, 0, 5, 0, 0}, 128, 128},
        {"face up", 3, {0, 0, 0, -4, 0}, 128, 128},
        {"arms apart", 6, {0, 0, 0, 0, 3}, 128, 128},
        {"arms crossed", 7, {0, 0, 0, 0, -5}, 128, 128},
        {"everything moved", 5, {4, -3, 2, 6, -1}, 128, 128},
        {"body partly off the left", 0, {-60, 0, 0, 0, 0}, 128, 128},
        {"body partly off the bottom", 4, {0, 60, 0, 0, 0}, 128, 128},
        {"body partly off the top right", 2, {70, -70, 0, 0, 0}, 128, 128},
        {"arms partly off both sides", 3, {0, 0, 0, 0, 60}, 128, 128},
        {"arms wholly off the bottom", 1, {0, 0, 100, 0, 0}, 128, 128},
        {"face wholly off the top", 6, {0, 0, 0, -80, 0}, 128, 128},
        {"body at +40000", 0, {40000, 0, 0, 0, 0}, 128, 128},
        {"body at -40000", 0, {0, -40000, 0, 0, 0}, 128, 128},
        {"body 65536 right, where a wrap would centre it", 2, {65536, 0, 0, 0, 0}, 128, 128},
        {"body 65536 up", 2, {0, -65536, 0, 0, 0}, 128, 128},
        {"arms 65536 apart", 2, {0, 0, 0, 0, 65536}, 128, 128},
        {"face 65536 down", 2, {0, 0, 0, 65536, 0}, 128, 128},
        {"64 x 48 target", 0, {}, 64, 48},
        {"129 x 127 target", 3, {1, 2, 3, 4, 5}, 129, 127},
        {"16 x 9 target, every layer larger", 1, {}, 16, 9},
        {"1 x 1 target", 9, {}, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        set(c.o);
        // The 128 x 128 cases draw on the window's own surface, which belongs to SDL and must not
        // be freed here; the other sizes get a surface of their own.
        const bool window = c.w == 128 && c.h == 128;
        SDL_Surface *target = window ? screen : display_surface(c.w, c.h, magenta);
        // This colour belongs to neither the ground nor a part, so a pixel that blit_nana leaves
        // unpainted shows up as a difference.
        fill(target, 0, 0, c.w, c.h, {17, 34, 51});  // the frame before must not show
        blit_nana(target, c.frame);
        EXPECT_TRUE(shows(target, expect(c.frame, c.o, c.w, c.h)));
        if (!window)
            SDL_FreeSurface(target);
    }
}

TEST_F(composer, AllMagentaPartsLeaveTheGround)
{
    // This has to come before build, which makes the body image from torso; its argument blanks
    // only the other five parts.
    torso = blank(body);
    build(true);
    blit_nana(screen, 3);
    EXPECT_TRUE(shows(screen, picture(128, 128)));
}

// Source-over on straight alpha, each alpha of the edge cases laid over each:
// a warm colour over a cool one, and a pixel of exact magenta, which is clear
// whatever alpha it stores.
TEST(source_over, EdgeAlphasOverEachOther)
{
    // The order matters: column k of each row's want belongs to alphas[k].
    const Uint8 alphas[6] = {0, 1, 127, 128, 254, 255};
    struct row {
        Uint8 src_alpha;
        Uint8 want[6][4];  // over a destination of each of alphas
    };
    // For alpha 1 over alpha 1 the result's alpha is 1 + 254/255, rounded to 2, and the two
    // colours weigh almost the same: red 200 and 10 give 105. Clear over clear gives four zero
    // bytes, although the destination held a colour.
    const row rows[] = {
        {0, {{0, 0, 0, 0}, {10, 60, 240, 1}, {10, 60, 240, 127}, {10, 60, 240, 128}, {10, 60, 240, 254}, {10, 60, 240, 255}}},
        {1, {{200, 100, 20, 1}, {105, 80, 130, 2}, {11, 60, 238, 128}, {11, 60, 238, 128}, {11, 60, 239, 254}, {11, 60, 239, 255}}},
        {127, {{200, 100, 20, 127}, {199, 100, 22, 128}, {136, 87, 94, 191}, {136, 87, 94, 191}, {105, 80, 130, 254}, {105, 80, 130, 255}}},
        {128, {{200, 100, 20, 128}, {200, 100, 20, 128}, {137, 87, 93, 191}, {137, 87, 93, 192}, {105, 80, 130, 255}, {105, 80, 130, 255}}},
        {254, {{200, 100, 20, 254}, {200, 100, 20, 254}, {200, 100, 20, 254}, {199, 100, 21, 255}, {199, 100, 21, 255}, {199, 100, 21, 255}}},
        {255, {{200, 100, 20, 255}, {200, 100, 20, 255}, {200, 100, 20, 255}, {200, 100, 20, 255}, {200, 100, 20, 255}, {200, 100, 20, 255}}},
    };
    for (const row &r : rows)
        for (int k = 0; k < 6; k++) {
            const Uint8 src[4] = {200, 100, 20, r.src_alpha};
            // source_over writes its result into dst, so each pair starts from a fresh
            // destination.
            Uint8 dst[4] = {10, 60, 240, alphas[k]};
            source_over(src, dst);
            // Vectors of int compare the four values, where bare arrays would compare as pointers,
            // and a failure prints them as numbers.
            EXPECT_EQ(std::vector<int>(dst, dst + 4), std::vector<int>(r.want[k], r.want[k] + 4))
                << "alpha " << int(r.src_alpha) << " over alpha " << int(alphas[k]);
        }
}

TEST(source_over, ExactMagentaIsClear)
{
    struct one {
        const char *name;
        Uint8 src[4], dst[4], want[4];
    };
    // One step in a single channel is enough to leave the special case. The near-magenta at alpha
    // 200 over 128 blends as usual: 200 + 128 * 55 / 255 rounds to 228.
    const one cases[] = {
        {"magenta 200 over 128", {255, 0, 255, 200}, {10, 60, 240, 128}, {10, 60, 240, 128}},
        {"magenta 255 over clear", {255, 0, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"magenta 255 over opaque", {255, 0, 255, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}},
        {"near-magenta 200 over 128", {255, 0, 254, 200}, {10, 60, 240, 128}, {225, 7, 252, 228}},
        {"near-magenta 255 over clear", {255, 1, 255, 255}, {0, 0, 0, 0}, {255, 1, 255, 255}},
    };
    for (const one &c : cases) {
        // The table is const and source_over changes its destination, so it works on a copy.
        Uint8 dst[4] = {c.dst[0], c.dst[1], c.dst[2], c.dst[3]};
        source_over(c.src, dst);
        EXPECT_EQ(std::vector<int>(dst, dst + 4), std::vector<int>(c.want, c.want + 4)) << c.name;
    }
}

}  // namespace
