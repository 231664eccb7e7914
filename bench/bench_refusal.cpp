// Times load_image on each file named, as tumblix loads a body image, and
// prints the milliseconds it took and what it said: for bench/refusal, which
// hands it files declaring huge pictures. No window: SDL_VIDEODRIVER=dummy.
// Usage: bench_refusal FILE...
#include <chrono>
#include <cstdio>

#include "config.h"

int main(int argc, char *argv[])
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 1;
    for (int i = 1; i < argc; i++) {
        const auto t0 = std::chrono::steady_clock::now();
        SDL_Surface *image = load_image(argv[i]);
        const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - t0;
        printf("%s %.4f %s\n", argv[i], ms.count(), image ? "loaded" : image_error());
        free_image(image);
    }
    SDL_Quit();
    return 0;
}
