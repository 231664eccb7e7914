/* Prints the version of the SDL 1.2 library loaded at run time, as tumblix
 * would load it: "SDL 1.2.15", or "SDL 1.2.60 (sdl12-compat)" for SDL 1.2 on
 * top of SDL2, whose versions start at 1.2.50. */
#include <stdio.h>

#include <SDL/SDL.h>

int main(void)
{
    const SDL_version *v = SDL_Linked_Version();
    printf("SDL %d.%d.%d%s\n", v->major, v->minor, v->patch,
           v->patch >= 50 ? " (sdl12-compat)" : "");
    return 0;
}
