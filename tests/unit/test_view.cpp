// The view's scaler: every pixel becomes a k x k block of the same value, at every depth.
#include <cstring>

#include "support.h"

namespace {

class view : public display {};

Uint32 raw_pixel(SDL_Surface *s, int x, int y)
{
    const int bpp = s->format->BytesPerPixel;
    Uint32 v = 0;
    memcpy(&v, static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * bpp, size_t(bpp));
    return v;
}

TEST_F(view, ScalesEachPixelIntoABlockAtEveryDepth)
{
    for (int bpp : {8, 16, 24, 32}) {
        for (int k : {1, 2, 3, 8}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << k << "x");
            SDL_Surface *src = SDL_CreateRGBSurface(SDL_SWSURFACE, 128, 128, bpp, 0, 0, 0, 0);
            SDL_Surface *dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 128 * k, 128 * k, bpp, 0, 0, 0, 0);
            ASSERT_TRUE(src && dst);
            // Every byte differs from its neighbours, so a pixel taken from the
            // wrong place or a byte out of order shows.
            for (int y = 0; y < 128; y++)
                for (int i = 0; i < src->pitch; i++)
                    static_cast<Uint8 *>(src->pixels)[y * src->pitch + i] = Uint8(y * 31 + i * 7 + 1);
            scale_frame(src, dst, k);
            int bad = 0;
            for (int y = 0; y < dst->h; y++)
                for (int x = 0; x < dst->w; x++)
                    bad += raw_pixel(dst, x, y) != raw_pixel(src, x / k, y / k);
            EXPECT_EQ(bad, 0);
            SDL_FreeSurface(dst);
            SDL_FreeSurface(src);
        }
    }
}

// A target smaller than k times the frame gets what fits, and nothing is
// written past it.
TEST_F(view, StaysInsideASmallerTarget)
{
    SDL_Surface *src = SDL_CreateRGBSurface(SDL_SWSURFACE, 128, 128, 32, 0, 0, 0, 0);
    SDL_Surface *dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 300, 200, 32, 0, 0, 0, 0);
    ASSERT_TRUE(src && dst);
    SDL_FillRect(src, nullptr, 0x123456);
    scale_frame(src, dst, 3);
    EXPECT_EQ(raw_pixel(dst, 0, 0), 0x123456u);
    EXPECT_EQ(raw_pixel(dst, 296, 197), 0x123456u);
    EXPECT_EQ(raw_pixel(dst, 299, 199), 0u);  // below the 3 x 66 rows that fit
    SDL_FreeSurface(dst);
    SDL_FreeSurface(src);
}

}  // namespace
