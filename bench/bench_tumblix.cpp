// Benchmarks of the composer, the export and the loading, on a figure directory
// (the example figure unless another directory is given after the benchmark flags).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "config.h"

static std::string figure = TUMBLIX_FIGURE;
static std::string outdir;  // made under $TMPDIR, or /tmp

// One frame as the window gets it.
static void BM_compose(benchmark::State &state)
{
    SDL_Surface *dst = new_frame();
    int frame = 0;
    for (auto _ : state) {
        blit_nana(dst, 0, frame++);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_compose);

// With --alpha, one frame composed in full RGBA from the parts' own RGBA, as
// each export does for the sheet; the figure loaded again with --alpha first
// (each image then keeps its RGBA beside its keyed copy), and as before after.
static void BM_compose_rgba(benchmark::State &state)
{
    static Uint8 rgba[default_w * default_h * 4];
    if (chdir(figure.c_str()) != 0) {
        state.SkipWithError("no figure directory");
        return;
    }
    free_figure();
    usealpha = true;
    if (load_figure("bgnd.bmp") != 0)
        state.SkipWithError("figure failed to load");
    else {
        int frame = 0;
        for (auto _ : state) {
            compose_rgba(rgba, 0, frame++);
            benchmark::ClobberMemory();
        }
        free_figure();
    }
    usealpha = false;
    load_figure("bgnd.bmp");
}
BENCHMARK(BM_compose_rgba);

// The same frame as SDL calls alone: one fill and six blits of the same
// surfaces to places worked out beforehand, so the gap to BM_compose is what
// the composer adds.
static void BM_compose_bare_sdl(benchmark::State &state)
{
    SDL_Surface *dst = new_frame();
    const Uint32 magenta = SDL_MapRGB(dst->format, 255, 0, 255);
    struct layer {
        SDL_Surface *src;
        SDL_Rect at;
    } layers[8][6];
    for (int i = 0; i < 8; i++) {
        SDL_Surface *srcs[6] = {art[0][part_legs][i], art[0][part_arml][i], art[0][part_armr][i], bgnd,
                                art[0][part_face][i], art[0][part_feet][i]};
        const int dx[6] = {0, 0, 0, offsetx[i], 0, 0};
        const int dy[6] = {0, 0, 0, offsety[i], 0, 0};
        for (int k = 0; k < 6; k++) {
            SDL_Surface *s = srcs[k];
            layers[i][k] = {s, {Sint16(64 - s->w / 2 + dx[k]), Sint16(64 - s->h / 2 + dy[k]), 0, 0}};
        }
    }
    int frame = 0;
    for (auto _ : state) {
        const layer *ls = layers[frame++ & 7];
        SDL_FillRect(dst, nullptr, magenta);
        for (int k = 0; k < 6; k++) {
            SDL_Rect r = ls[k].at;  // SDL_UpperBlit writes the clipped rectangle back
            SDL_UpperBlit(ls[k].src, nullptr, dst, &r);
        }
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_compose_bare_sdl);

// A composed frame scaled k times, nearest-neighbour, into a surface of the
// window's format and 128k square: the zoomed view's work per frame beyond
// composing (the window's own flip to the X server is not included).
static void BM_scale(benchmark::State &state)
{
    const int k = int(state.range(0));
    SDL_Surface *src = new_frame();
    const SDL_PixelFormat *f = src->format;
    SDL_Surface *dst = SDL_CreateRGBSurface(SDL_SWSURFACE, default_w * k, default_h * k, f->BitsPerPixel,
                                            f->Rmask, f->Gmask, f->Bmask, f->Amask);
    blit_nana(src, 0, 0);
    for (auto _ : state) {
        scale_frame(src, dst, k);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(dst->pitch) * dst->h);
    SDL_FreeSurface(dst);
    SDL_FreeSurface(src);
}
BENCHMARK(BM_scale)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// The chosen part's outline drawn onto a window 128k square, once a frame on
// show: finding the body's box in the frame and drawing its four sides.
static void BM_outline(benchmark::State &state)
{
    const int k = int(state.range(0));
    SDL_Surface *src = new_frame();
    const SDL_PixelFormat *f = src->format;
    SDL_Surface *dst = SDL_CreateRGBSurface(SDL_SWSURFACE, default_w * k, default_h * k, f->BitsPerPixel,
                                            f->Rmask, f->Gmask, f->Bmask, f->Amask);
    pick_part(part_body);
    int frame = 0;
    for (auto _ : state) {
        draw_outline(dst, k, frame++ & 7);
        benchmark::ClobberMemory();
    }
    pick_part(-1);
    SDL_FreeSurface(dst);
    SDL_FreeSurface(src);
}
BENCHMARK(BM_outline)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// The status strip under the picture of a window 128k wide, as it is drawn
// with each frame while playing: the frame number changes every time, frames
// 0-7 by turns, so what it says differs from what was drawn before.
static void BM_strip(benchmark::State &state)
{
    const int k = int(state.range(0));
    SDL_Surface *src = new_frame();
    const SDL_PixelFormat *f = src->format;
    toggle_strip();
    SDL_Surface *dst = SDL_CreateRGBSurface(SDL_SWSURFACE, default_w * k, default_h * k + strip_height(k),
                                            f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    draw_strip(dst, k, 7);  // the font opened at this zoom before timing, as after the first frame
    int frame = 0;
    for (auto _ : state) {
        draw_strip(dst, k, frame++ & 7);
        benchmark::ClobberMemory();
    }
    toggle_strip();
    SDL_FreeSurface(dst);
    SDL_FreeSurface(src);
}
BENCHMARK(BM_strip)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// One frame written as BMP into memory: the encoding part of the export,
// without the file system.
static void BM_encode_bmp(benchmark::State &state)
{
    SDL_Surface *dst = new_frame();
    blit_nana(dst, 0, 0);
    static char buf[128 * 128 * 4 + 1024];
    for (auto _ : state) {
        SDL_RWops *rw = SDL_RWFromMem(buf, sizeof buf);
        SDL_SaveBMP_RW(dst, rw, 1);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_encode_bmp);

// Like with like: the eight composed frames encoded in memory as the export
// does, as eight BMPs (SDL), as the PNG sheet (libpng) and as the GIF
// preview (giflib); composing them is left out.
static const Uint8 *eight_frames()
{
    static Uint8 rgb[8 * 128 * 128 * 3];
    SDL_Surface *dst = new_frame();
    for (int i = 0; i < 8; i++) {
        blit_nana(dst, 0, i);
        read_frame(dst, rgb + i * 128 * 128 * 3);
    }
    SDL_FreeSurface(dst);
    return rgb;
}

static void BM_encode_eight_bmp(benchmark::State &state)
{
    SDL_Surface *frames[8];
    for (int i = 0; i < 8; i++) {
        frames[i] = new_frame();
        blit_nana(frames[i], 0, i);
    }
    static char buf[128 * 128 * 4 + 1024];
    for (auto _ : state)
        for (SDL_Surface *frame : frames) {
            SDL_RWops *rw = SDL_RWFromMem(buf, sizeof buf);
            SDL_SaveBMP_RW(frame, rw, 1);
            benchmark::ClobberMemory();
        }
    for (SDL_Surface *frame : frames)
        SDL_FreeSurface(frame);
}
BENCHMARK(BM_encode_eight_bmp)->Unit(benchmark::kMicrosecond);

static void BM_encode_sheet_png(benchmark::State &state)
{
    static Uint8 frames[8 * 128 * 128 * 4];
    sheet_pixels(eight_frames(), frames);
    std::vector<Uint8> png;
    for (auto _ : state)
        if (!encode_sheet(frames, plan_sheet({0, 0, 128, 128}), png))
            state.SkipWithError("the sheet could not be made");
    state.counters["bytes"] = double(png.size());
}
BENCHMARK(BM_encode_sheet_png)->Unit(benchmark::kMicrosecond);

static void BM_encode_preview_gif(benchmark::State &state)
{
    const Uint8 *frames = eight_frames();
    std::vector<Uint8> gif;
    char why[128];
    for (auto _ : state)
        if (!encode_preview(frames, 0, 128, 128, gif, why, sizeof why))
            state.SkipWithError(why);
    state.counters["bytes"] = double(gif.size());
}
BENCHMARK(BM_encode_preview_gif)->Unit(benchmark::kMicrosecond);

// The same loop as the WebP every export writes beside the GIF, from the
// sheet's RGBA frames.
static void BM_encode_preview_webp(benchmark::State &state)
{
    static Uint8 frames[8 * 128 * 128 * 4];
    sheet_pixels(eight_frames(), frames);
    std::vector<Uint8> webp;
    char why[128];
    for (auto _ : state)
        if (!encode_webp(frames, 0, 128, 128, webp, why, sizeof why))
            state.SkipWithError(why);
    state.counters["bytes"] = double(webp.size());
}
BENCHMARK(BM_encode_preview_webp)->Unit(benchmark::kMicrosecond);

// The whole export: eight frames composed and written to out00.bmp..out07.bmp,
// with the sheet, its data file and the GIF and WebP previews, in a temporary directory;
// its progress lines go to /dev/null.
static void BM_export(benchmark::State &state)
{
    if (chdir(outdir.c_str()) != 0) {
        state.SkipWithError("no output directory");
        return;
    }
    fflush(stderr);
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(null);
    for (auto _ : state) {
        save_frames();
        save_handover();
    }
    dup2(saved, 2);
    close(saved);
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_export)->Unit(benchmark::kMicrosecond);

// The file system's part of an export alone: eight frame-sized files written
// beside their names and renamed over them, without (0) and with (1) an fsync
// of each before the renames, as the export does. In $TMPDIR, or /tmp.
static void BM_replace_files(benchmark::State &state)
{
    static char frame[128 * 128 * 3 + 54];
    const bool sync = state.range(0) != 0;
    for (auto _ : state) {
        int fds[8];
        std::string tmps[8];
        for (int i = 0; i < 8; i++) {
            tmps[i] = outdir + "/.frame" + std::to_string(i) + ".XXXXXX";
            fds[i] = mkstemp(tmps[i].data());
            if (fds[i] < 0 || write(fds[i], frame, sizeof frame) != ssize_t(sizeof frame)) {
                state.SkipWithError("cannot write in the output directory");
                return;
            }
        }
        for (int i = 0; i < 8; i++) {
            if (sync)
                fsync(fds[i]);
            close(fds[i]);
            rename(tmps[i].c_str(), (outdir + "/frame" + std::to_string(i)).c_str());
        }
    }
    for (int i = 0; i < 8; i++)
        remove((outdir + "/frame" + std::to_string(i)).c_str());
}
BENCHMARK(BM_replace_files)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every part shifted in every frame: the largest placement file there is.
static void shift_everything()
{
    begin_tuning();
    tuning_value &t = change_tuning();
    t.offsets = {2, -1, -3, 1, -2};
    for (int f = 0; f < animation(0).frames; f++)
        for (int k = 0; k < int(shape().parts.size()); k++)
            t.animations[0].shifts[size_t(f)][size_t(k)] = {f - k, k - 100 * f};
    end_tuning(false);
}

// Saving the placement as you go, once it is due: the file read and checked
// (it must read as a placement), then written, fsynced and renamed. In
// $TMPDIR, or /tmp.
static void BM_save_placement(benchmark::State &state)
{
    if (chdir(outdir.c_str()) != 0) {
        state.SkipWithError("no output directory");
        return;
    }
    shift_everything();
    flush_placement();
    for (auto _ : state) {
        begin_tuning();  // a change, so there is something to save
        change_tuning().offsets[offset_bodyx] *= -1;
        end_tuning(false);
        flush_placement();
    }
    remove(placement_file);
}
BENCHMARK(BM_save_placement)->Unit(benchmark::kMicrosecond);

// Reading the largest placement file: the text parsed into the placement.
static void BM_read_placement(benchmark::State &state)
{
    shift_everything();
    const std::string text = placement_lines();
    char why[256];
    for (auto _ : state)
        if (read_placement(text.data(), text.size(), why, sizeof why) != 0)
            state.SkipWithError(why);
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_read_placement)->Unit(benchmark::kMicrosecond);

// Start-up's share of the work: the body image and the forty frames read,
// converted and keyed, then freed again; the figure the other benchmarks
// draw is loaded again at the end.
static void BM_load(benchmark::State &state)
{
    if (chdir(figure.c_str()) != 0) {
        state.SkipWithError("no figure directory");
        return;
    }
    free_figure();
    for (auto _ : state) {
        const int rc = load_figure("bgnd.bmp");
        if (rc == 0)
            free_figure();
        if (rc != 0) {
            state.SkipWithError("figure failed to load");
            break;
        }
    }
    load_figure("bgnd.bmp");
    state.SetItemsProcessed(state.iterations() * 41);
}
BENCHMARK(BM_load)->Unit(benchmark::kMicrosecond);

// One look of the watcher at the body image and the forty frames, none of
// them changed: the stats it makes twice a second where the kernel can't tell
// of changes. In this tight loop the file system's caches stay warm, so the
// program's looks cost a little more.
static void BM_watch_look(benchmark::State &state)
{
    if (chdir(figure.c_str()) != 0) {
        state.SkipWithError("no figure directory");
        return;
    }
    setenv(noinotify_env, "1", 1);
    watch_figure("bgnd.bmp");
    Uint32 now = 0;
    for (auto _ : state)
        check_figure(now += watch_period);
    unwatch_figure();
    unsetenv(noinotify_env);
    state.SetItemsProcessed(state.iterations() * 41);
}
BENCHMARK(BM_watch_look)->Unit(benchmark::kMicrosecond);

static bool make_outdir()
{
    const char *tmp = getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tumblix-bench-XXXXXX";
    if (!mkdtemp(path.data()))
        return false;
    outdir = path;
    return true;
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        figure = argv[1];
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 1;
    int status = 1;
    bool loaded = false;
    if (!SDL_SetVideoMode(default_w, default_h, win_bpp, SDL_ANYFORMAT))
        fprintf(stderr, "Couldn't open the dummy display\n");
    else if (chdir(figure.c_str()) != 0 || !(loaded = load_figure("bgnd.bmp") == 0))
        fprintf(stderr, "Couldn't load the figure in %s\n", figure.c_str());
    else if (!make_outdir())
        fprintf(stderr, "Couldn't make a directory for the export\n");
    else {
        benchmark::RunSpecifiedBenchmarks();
        for (int i = 0; i < 8; i++) {
            char name[64];
            snprintf(name, sizeof name, "/out%02d.bmp", i);
            remove((outdir + name).c_str());
        }
        rmdir(outdir.c_str());
        status = 0;
    }
    if (loaded)
        free_figure();
    SDL_Quit();
    benchmark::Shutdown();
    return status;
}
