// Sprite sequences: real PNG files on disk loaded into keyed display-format surfaces, and failed loads released.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>

#include "config.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

struct rgba {
    Uint8 r, g, b, a;
};

enum class pngkind { rgb, rgba, indexed };

// Writes a one-row PNG as a paint program would: RGB (alpha dropped), RGBA,
// or indexed with the alpha in a tRNS chunk.
void write_png(const std::string &path, const std::vector<rgba> &row, pngkind kind)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(row.size());
    image.height = 1;
    std::vector<png_byte> bytes, colormap;
    for (const rgba &p : row) {
        std::vector<png_byte> &to = kind == pngkind::indexed ? colormap : bytes;
        to.insert(to.end(), {p.r, p.g, p.b});
        if (kind != pngkind::rgb)
            to.push_back(p.a);
        if (kind == pngkind::indexed)
            bytes.push_back(png_byte(image.colormap_entries++));
    }
    image.format = kind == pngkind::rgb    ? PNG_FORMAT_RGB
                   : kind == pngkind::rgba ? PNG_FORMAT_RGBA
                                           : PNG_FORMAT_RGBA_COLORMAP;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0,
                                        kind == pngkind::indexed ? colormap.data() : nullptr))
        << path << ": " << image.message;
}

std::string name(const char *format, int i)
{
    char path[64];
    snprintf(path, sizeof path, format, i);
    return path;
}

// Frame i of a sequence: i + 1 pixels wide, so a surface tells which file it came from.
void write_frames(const char *format)
{
    const pngkind kinds[] = {pngkind::rgb, pngkind::rgba, pngkind::indexed};
    for (int i = 0; i < 8; i++)
        write_png(name(format, i), std::vector<rgba>(size_t(i + 1), {20, 40, Uint8(60 + i), 255}), kinds[i % 3]);
}

// The display fixture in an empty working directory with a seq/ folder.
class frames : public display {
protected:
    fs::path home, dir;
    sequence seqs{};

    void SetUp() override
    {
        display::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        home = fs::current_path();
        std::string tmpl = (fs::temp_directory_path() / "tumblix-unit-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::current_path(dir);
        fs::create_directory("seq");
    }
    void TearDown() override
    {
        fs::current_path(home);
        fs::remove_all(dir);
        display::TearDown();
    }
};

TEST_F(frames, LoadsEveryPartAsEightKeyedDisplaySurfaces)
{
    struct {
        const char *pattern;
        const char *files;
        int result;
    } cases[] = {
        {legs_pattern, "seq/leg-%d.png", 0},
        {face_pattern, "seq/grenade2-%03d.png", 0},
        {arml_pattern, "seq/arm-l-%d.png", 0},
        {armr_pattern, "seq/arm-r-%d.png", 0},
        {feet_pattern, "seq/foot-%d.png", 0},
        {face_pattern, "seq/grenade2-%d.png", -1},  // the face needs three digits
    };
    const SDL_PixelFormat *display_format = screen->format;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.files);
        fs::remove_all("seq");
        fs::create_directory("seq");
        ASSERT_NO_FATAL_FAILURE(write_frames(c.files));
        seqs = {};
        ASSERT_EQ(load_nana(seqs, c.pattern, 0, 7), c.result);
        if (c.result != 0)
            continue;
        for (int i = 0; i < 8; i++) {
            SCOPED_TRACE(::testing::Message() << "slot " << i);
            SDL_Surface *s = seqs[size_t(i)];
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->w, i + 1);
            EXPECT_TRUE(s->flags & SDL_SRCCOLORKEY);
            EXPECT_EQ(s->format->colorkey, SDL_MapRGB(s->format, 255, 0, 255));
            EXPECT_EQ(s->format->BitsPerPixel, display_format->BitsPerPixel);
            EXPECT_EQ(s->format->Rmask, display_format->Rmask);
            EXPECT_EQ(s->format->Gmask, display_format->Gmask);
            EXPECT_EQ(s->format->Bmask, display_format->Bmask);
        }
        free_nana(seqs, 8);
    }
}

// A frame that cannot be read stops the load there: what this call loaded is
// released (the leak check of the sanitizer build proves it) and the slots
// after the failing one are left alone.
TEST_F(frames, FailsAtABadFrameAndReleasesTheFramesBefore)
{
    struct {
        const char *name;
        int frame;
        void (*spoil)(const std::string &path);
    } cases[] = {
        {"frame 0 missing", 0, [](const std::string &p) { fs::remove(p); }},
        {"frame 7 missing", 7, [](const std::string &p) { fs::remove(p); }},
        {"frame 3 empty", 3, [](const std::string &p) { std::ofstream(p, std::ios::trunc); }},
        {"frame 5 is text", 5, [](const std::string &p) { std::ofstream(p, std::ios::trunc) << "not a picture\n"; }},
        {"frame 7 cut short", 7, [](const std::string &p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"frame 6 is a folder", 6, [](const std::string &p) { fs::remove(p), fs::create_directory(p); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("seq");
        fs::create_directory("seq");
        ASSERT_NO_FATAL_FAILURE(write_frames(legs_pattern));
        c.spoil(name(legs_pattern, c.frame));

        // Surfaces of the test's own in the slots after the bad frame: the
        // loader must neither free nor replace them.
        seqs = {};
        for (int i = c.frame + 1; i < 8; i++)
            seqs[size_t(i)] = display_surface(3, 3, magenta);
        const sequence before = seqs;

        EXPECT_EQ(load_nana(seqs, legs_pattern, 0, 7), -1);
        for (int i = 0; i <= c.frame; i++)
            EXPECT_EQ(seqs[size_t(i)], nullptr) << "slot " << i;
        for (int i = c.frame + 1; i < 8; i++) {
            EXPECT_EQ(seqs[size_t(i)], before[size_t(i)]) << "slot " << i;
            EXPECT_EQ(before[size_t(i)]->w, 3) << "slot " << i;
            SDL_FreeSurface(before[size_t(i)]);
        }
    }
}

// Exactly magenta is transparent; alpha counts for nothing: a fully
// transparent pixel of another colour is drawn in that colour.
TEST_F(frames, MagentaAloneIsTransparent)
{
    const std::vector<rgba> row = {
        {255, 0, 255, 255},  // magenta
        {255, 0, 255, 0},    // magenta, transparent too
        {254, 0, 255, 255},  // nearly magenta
        {10, 200, 30, 0},    // fully transparent green
        {40, 50, 60, 255},   // opaque
    };
    const rgb under{100, 100, 100};
    struct {
        const char *name;
        pngkind kind;
    } cases[] = {{"RGB", pngkind::rgb}, {"RGBA", pngkind::rgba}, {"indexed with tRNS", pngkind::indexed}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 8; i++)
            write_png(name(arml_pattern, i), row, c.kind);
        seqs = {};
        ASSERT_EQ(load_nana(seqs, arml_pattern, 0, 7), 0);
        SDL_Surface *target = display_surface(5, 1, under);
        EXPECT_EQ(SDL_BlitSurface(seqs[4], nullptr, target, nullptr), 0);
        const rgb want[] = {under, under, {254, 0, 255}, {10, 200, 30}, {40, 50, 60}};
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(pixel_at(target, x, 0), want[x]) << "pixel " << x;
        SDL_FreeSurface(target);
        free_nana(seqs, 8);
    }
}

}  // namespace
