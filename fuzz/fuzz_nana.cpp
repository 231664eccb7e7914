// Fuzzes the sequence loader and the frame composer: random bytes as frame
// files, random sprite sizes, tuning offsets and frame numbers.
//
// Input: a 64-byte control block (shorter inputs read as zeros), then the
// bytes written as frame files.
//
//   0       what to load: bits 0-1 nothing / one frame / all eight /
//           all eight with one broken; bits 2-4 that frame; bits 5-7 the
//           file extension
//   1       bits 0-2 the sequence loaded into; bits 3-4 how the broken
//           frame is broken (missing, half, empty, a directory); bit 5
//           --alpha (the images' own transparency made magenta)
//   2-5     frame number
//   6-20    five tuning offsets, 3 bytes each, within +-reach
//   21-24   size of the second target
//   25-54   six synthetic layers: width, height (2 bytes each), colour
//           (bit 0 opaque, 1 left half magenta, 2 made 32-bit, 3 long)
//
// Every pixel of both targets is checked against the picture the layers must
// give; pixels where a layer loaded from a file shows are not checked.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <SDL/SDL.h>

#include "tumblix.h"

static SDL_Surface *screen;  // the dummy window's surface

namespace {

// About ten presses a second for a day.
constexpr int reach = 1000000;
constexpr int max_side = 300;
constexpr size_t control_size = 64;
const char *const extensions[8] = {"png", "bmp", "gif", "pcx", "pnm", "tga", "jpg", "tif"};

std::string workdir;

struct controls {
    const uint8_t *data;
    size_t size;
    size_t pos;
    unsigned byte()
    {
        const unsigned b = pos < size ? data[pos] : 0;
        pos++;
        return b;
    }
    unsigned word() { return byte() | byte() << 8; }
    uint32_t dword() { return word() | uint32_t(word()) << 16; }
    int offset()
    {
        int v = int(byte() | byte() << 8 | byte() << 16);
        v -= 1 << 23;
        return v % (reach + 1);
    }
};

// A layer as the composer must place it; file is set when its pixels came
// from a file and are unknown here.
struct layer {
    SDL_Surface *surface;
    long x, y;
    bool file;
    bool opaque;
    bool holed;  // left half magenta
    Uint8 r, g, b;
};

void remove_workdir()
{
    if (!workdir.empty())
        rmdir(workdir.c_str());
}

void setup()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || !(screen = SDL_SetVideoMode(128, 128, 32, SDL_ANYFORMAT))) {
        fprintf(stderr, "fuzz_nana: no video: %s\n", SDL_GetError());
        abort();
    }
    // The loader's path buffer holds 64 bytes: keep the directory short.
    const char *bases[] = {"/dev/shm", getenv("TMPDIR"), "/tmp"};
    for (const char *base : bases) {
        if (!base || strlen(base) > 24 || access(base, W_OK) != 0)
            continue;
        std::string tmpl = std::string(base) + "/tumblix-fuzz.XXXXXX";
        if (mkdtemp(tmpl.data())) {
            workdir = tmpl;
            break;
        }
    }
    if (workdir.empty()) {
        fprintf(stderr, "fuzz_nana: no temporary directory\n");
        abort();
    }
    atexit(remove_workdir);
}

Uint32 get_pixel(SDL_Surface *s, int x, int y)
{
    const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch
                     + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    memcpy(&v, p, s->format->BytesPerPixel);  // little-endian host
    return v;
}

Uint32 pixel_mask(SDL_Surface *s)
{
    return s->format->BytesPerPixel == 4 ? 0xffffffffu : (1u << (8 * s->format->BytesPerPixel)) - 1;
}

// A solid sprite, optionally magenta on its left half, converted and keyed by
// the program's own keyed_copy.
SDL_Surface *make_sprite(int w, int h, const layer &l, bool deep)
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, deep ? 32 : 24,
                                          0xff0000, 0x00ff00, 0x0000ff, 0);
    if (!s)
        return nullptr;
    const Uint32 magenta = SDL_MapRGB(s->format, 255, 0, 255);
    SDL_FillRect(s, nullptr, l.opaque ? SDL_MapRGB(s->format, l.r, l.g, l.b) : magenta);
    if (l.holed) {
        SDL_Rect half = {0, 0, Uint16(w / 2), Uint16(h)};
        SDL_FillRect(s, &half, magenta);
    }
    SDL_Surface *keyed = keyed_copy(s);
    SDL_FreeSurface(s);
    return keyed;
}

void place(layer &l, SDL_Surface *target, int dx, int dy)
{
    l.x = long(target->w / 2) - l.surface->w / 2 + dx;
    l.y = long(target->h / 2) - l.surface->h / 2 + dy;
}

// Checks every pixel of a composed target against the layers, bottom to top.
void check_target(SDL_Surface *target, layer *layers, int count)
{
    const Uint32 mask = pixel_mask(target);
    const Uint32 magenta = SDL_MapRGB(target->format, 255, 0, 255) & mask;
    for (int y = 0; y < target->h; y++) {
        for (int x = 0; x < target->w; x++) {
            bool known = true;
            Uint32 want = magenta;
            for (int k = count - 1; k >= 0; k--) {
                const layer &l = layers[k];
                if (!l.surface || x < l.x || x >= l.x + l.surface->w || y < l.y
                    || y >= l.y + l.surface->h)
                    continue;
                if (l.file) {
                    known = false;
                    break;
                }
                if (!l.opaque || (l.holed && x - l.x < l.surface->w / 2))
                    continue;
                want = SDL_MapRGB(target->format, l.r, l.g, l.b) & mask;
                break;
            }
            const Uint32 got = get_pixel(target, x, y) & mask;
            if (known && got != want) {
                fprintf(stderr, "fuzz_nana: %dx%d target, pixel (%d,%d) is %08x, expected %08x\n",
                        target->w, target->h, x, y, unsigned(got), unsigned(want));
                abort();
            }
        }
    }
}

void write_file(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp || (size && fwrite(data, 1, size, fp) != size) || fclose(fp) != 0) {
        fprintf(stderr, "fuzz_nana: cannot write %s: %s\n", path.c_str(), strerror(errno));
        abort();
    }
}

// After load_nana: all of first..last keyed surfaces on success, none on failure.
void check_loaded(const sequence &seqs, int first, int last, int rc)
{
    for (int i = first; i <= last; i++) {
        const SDL_Surface *s = seqs[size_t(i)];
        const bool ok = rc == 0 ? s && (s->flags & SDL_SRCCOLORKEY)
                                      && s->format->BitsPerPixel == screen->format->BitsPerPixel
                                : !s;
        if (!ok) {
            fprintf(stderr, "fuzz_nana: load_nana returned %d but slot %d is %p\n", rc, i,
                    static_cast<const void *>(s));
            abort();
        }
    }
}

}  // namespace

// A picture too big for memory must fail to load, not stop the run: single
// allocations above 64 MB fail as they would on a machine short of memory.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (setup(), true);
    (void)ready;

    controls c{data, size, 0};
    const size_t fsize = size > control_size ? size - control_size : 0;
    const uint8_t *fdata = data + (size - fsize);

    const unsigned load = c.byte();
    const unsigned which = c.byte();
    usealpha = which & 0x20;
    const int frame = int(c.dword());
    begin_tuning();
    for (int &offset : change_tuning().offsets)  // body x, body y, arms, face, w
        offset = c.offset();
    end_tuning(false);
    const int bgoffx = tuned().offsets[offset_bodyx], bgoffy = tuned().offsets[offset_bodyy];
    const int armoffy = tuned().offsets[offset_arms], faceoffy = tuned().offsets[offset_face];
    const int armw = tuned().offsets[offset_w];
    const int tw = 1 + int(c.word() % max_side);
    const int th = 1 + int(c.word() % max_side);

    // Frame files: one, all eight, or all eight with one of them broken.
    sequence *const seqs[5] = {&art[part_legs], &art[part_arml], &art[part_armr], &art[part_face],
                               &art[part_feet]};
    sequence &loaded = *seqs[(which & 7) % 5];
    const int mode = load & 3;
    const int k = (load >> 2) & 7;
    const std::string pattern = workdir + "/f%d." + extensions[(load >> 5) & 7];
    int first = 0, last = 7;
    if (mode == 1)
        first = last = k;
    if (mode != 0) {
        for (int i = first; i <= last; i++) {
            char path[64];
            snprintf(path, sizeof path, pattern.c_str(), i);
            if (mode != 3 || i != k)
                write_file(path, fdata, fsize);
            else if (((which >> 3) & 3) == 1)
                write_file(path, fdata, fsize / 2);
            else if (((which >> 3) & 3) == 2)
                write_file(path, fdata, 0);
            else if (((which >> 3) & 3) == 3)
                mkdir(path, 0700);
        }
        const int rc = load_nana(loaded, pattern.c_str(), first, last);
        check_loaded(loaded, first, last, rc);
        for (int i = first; i <= last; i++) {
            char path[64];
            snprintf(path, sizeof path, pattern.c_str(), i);
            if (unlink(path) != 0 && errno == EISDIR)
                rmdir(path);
        }
    }

    // The six layers in drawing order; a slot the loader left empty gets a
    // synthetic sprite.
    const size_t i = size_t(frame & 7);
    SDL_Surface **slots[6] = {&art[part_legs][i], &art[part_arml][i], &art[part_armr][i], &bgnd,
                              &art[part_face][i], &art[part_feet][i]};
    layer layers[6];
    for (int l = 0; l < 6; l++) {
        int w = int(c.word() % (max_side + 1));
        int h = int(c.word() % (max_side + 1));
        const unsigned colour = c.byte();
        // A thin layer taller than an SDL_Rect can reach (SDL 1.2 makes no
        // surface wider than 16383).
        if (colour & 8) {
            h = 65535 - h * 109;
            w = 1 + w % 4;
        }
        layer &ly = layers[l];
        ly = layer{};
        ly.opaque = colour & 1;
        ly.holed = colour & 2;
        ly.r = Uint8(colour);
        ly.g = Uint8(0x80 | (colour * 7 & 0x7f));  // never the key, at any depth
        ly.b = Uint8(colour * 13);
        if (*slots[l]) {
            ly.file = true;
        } else {
            *slots[l] = make_sprite(w, h, ly, colour & 4);
            if (!*slots[l])
                abort();
        }
        ly.surface = *slots[l];
    }

    SDL_Surface *other = SDL_CreateRGBSurface(SDL_SWSURFACE, tw, th, screen->format->BitsPerPixel,
                                              screen->format->Rmask, screen->format->Gmask,
                                              screen->format->Bmask, 0);
    if (!other)
        abort();
    const int shifts[6][2] = {{0, 0}, {armw, armoffy}, {-armw, armoffy},
                              {0, 0}, {0, faceoffy}, {0, 0}};
    const int swayx[8] = {3, 1, 0, 0, -1, -3, 0, 0};
    const int swayy[8] = {5, 3, 0, 2, 5, 3, 0, 2};
    for (SDL_Surface *target : {screen, other}) {
        blit_nana(target, frame);
        for (int l = 0; l < 6; l++)
            if (l == 3)
                place(layers[l], target, swayx[i] + bgoffx, swayy[i] + bgoffy);
            else
                place(layers[l], target, shifts[l][0], shifts[l][1]);
        check_target(target, layers, 6);
    }

    SDL_FreeSurface(other);
    for (sequence *s : seqs) {
        free_nana(*s, 8);
        s->fill(nullptr);
    }
    free_image(bgnd);
    bgnd = nullptr;
    begin_tuning();
    change_tuning() = usual_tuning();
    end_tuning(false);
    return 0;
}
