// Loads a figure the way tumblix does and exports it once as Print Screen does
// (the eight frames, the sheet, its data file, the preview and the placement),
// timing each phase: the program's own loading and export code without its
// window. With --frames-only it writes the eight frames alone; with --alpha
// it loads and exports as tumblix --alpha does.
// Usage: bench_export bgnd.bmp [--frames-only] [--alpha]   (seq/ in, the files out of the working directory)
#include <chrono>
#include <cstdio>
#include <cstring>

#include "config.h"

static double now_ms()
{
    using ms = std::chrono::duration<double, std::milli>;
    return ms(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int main(int argc, char *argv[])
{
    bool frames_only = false, bad = argc < 2;
    for (int k = 2; k < argc; k++) {
        frames_only |= strcmp(argv[k], "--frames-only") == 0;
        usealpha |= strcmp(argv[k], "--alpha") == 0;
        bad |= strcmp(argv[k], "--frames-only") != 0 && strcmp(argv[k], "--alpha") != 0;
    }
    if (bad) {
        fprintf(stderr, "Syntax:  bench_export bgnd.bmp [--frames-only] [--alpha]\n");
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
