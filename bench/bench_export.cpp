// Loads a figure the way tumblix does and exports it once as Print Screen does
// (the eight frames, the sheet, its data file, the preview and the placement),
// timing each phase: the program's own loading and export code without its
// window. With --frames-only it writes the eight frames alone; with --alpha
// it loads and exports as tumblix --alpha does, and with the sheet's options
// as tumblix does with them.
// Usage: bench_export bgnd.bmp [--frames-only] [--alpha] [--padding P] [--extrude E] [--scale K] [--layers]
// (seq/ in, the files out of the working directory)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"

static double now_ms()
{
    using ms = std::chrono::duration<double, std::milli>;
    return ms(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The sheet's options as tumblix takes them; false for any other word.
static bool sheet_option(int argc, char *argv[], int &k)
{
    static const struct {
        const char *name;
        int *value;
    } numbers[] = {{"--padding", &sheetpadding}, {"--extrude", &sheetextrude}, {"--scale", &sheetscale}};
    if (strcmp(argv[k], "--layers") == 0)
        return layersheets = true;
    for (const auto &n : numbers)
        if (strcmp(argv[k], n.name) == 0 && k + 1 < argc) {
            *n.value = atoi(argv[++k]);
            return true;
        }
    return false;
}

int main(int argc, char *argv[])
{
    bool frames_only = false, bad = argc < 2;
    for (int k = 2; k < argc; k++) {
        if (strcmp(argv[k], "--frames-only") == 0)
            frames_only = true;
        else if (strcmp(argv[k], "--alpha") == 0)
            usealpha = true;
        else
            bad |= !sheet_option(argc, argv, k);
    }
    if (bad) {
        fprintf(stderr, "Syntax:  bench_export bgnd.bmp [--frames-only] [--alpha] [--padding P] [--extrude E] "
                        "[--scale K] [--layers]\n");
        return 4;
    }
    const double t0 = now_ms();
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 1;
    if (take_shape() != 0)  // the figure file of the folder it runs in, if any
        return shape_status;
    SDL_Surface *screen = SDL_SetVideoMode(shape().w, shape().h, win_bpp, SDL_ANYFORMAT);
    if (!screen) {
        SDL_Quit();
        return 1;
    }
    const double t1 = now_ms();
    int status = 0;
    if (load_figure(argv[1]) != 0) {
        fprintf(stderr, "Couldn't load the figure\n");
        status = 2;
    }
    const double t2 = now_ms();
    if (status == 0 && frames_only)
        save_frames();
    else if (status == 0)
        export_nana();
    const double t3 = now_ms();
    const int bpp = screen->format->BitsPerPixel;  // the screen goes with SDL_Quit
    if (status == 0)
        free_figure();
    SDL_Quit();
    if (status == 0)
        printf("init %.3f ms, load %.3f ms, export %.3f ms, %d bpp\n", t1 - t0, t2 - t1, t3 - t2, bpp);
    return status;
}
