// The least an SDL program with tumblix's window does: opens it, fills and shows
// it once, then waits for the close request. A baseline for tumblix's memory
// and start-up: what SDL and X cost before the figure is loaded.
#include <cstdio>

#include <SDL/SDL.h>

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 1;
    SDL_Surface *screen = SDL_SetVideoMode(128, 128, 32, SDL_ANYFORMAT);
    if (!screen) {
        SDL_Quit();
        return 1;
    }
    SDL_WM_SetCaption("Tumblix", "Tumblix");
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 0, 255));
    SDL_Flip(screen);
    fprintf(stderr, "Window open\n");
    SDL_Event event;
    while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
    }
    SDL_Quit();
    return 0;
}
