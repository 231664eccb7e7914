/* Loaded into tumblix with LD_PRELOAD by the tests: counts the SDL surfaces
 * made and freed, and at exit writes how many are still alive to the file
 * named by $SURFACE_WATCH_REPORT ("live N made N freed N"). With
 * $SURFACE_WATCH_FLIP set, also writes the first picture passed to SDL_Flip
 * there, as a binary PPM; with $SURFACE_WATCH_FLIPS set, appends the time
 * of every flip there, one line each, in microseconds of the wall clock
 * (gettimeofday, the one Python's time.time reads).
 *
 * Leak checkers count a surface still held by a global as reachable; this
 * counts every surface not freed by the time the program ends. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>

#include <SDL/SDL.h>

#define MAX_LIVE 4096

static SDL_Surface *live[MAX_LIVE];
static int nlive, made, freed, overflow;
static int in_set_mode;  /* inside SDL_SetVideoMode: what it makes is SDL's window */

static void *next(const char *name)
{
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        fprintf(stderr, "surface_watch: no %s\n", name);
        abort();
    }
    return f;
}

static int find(SDL_Surface *s)
{
    for (int i = 0; i < nlive; i++)
        if (live[i] == s)
            return i;
    return -1;
}

/* SDL_CreateRGBSurfaceFrom makes its surface through SDL_CreateRGBSurface,
 * so the same surface may be reported twice. */
static SDL_Surface *track(SDL_Surface *s)
{
    if (!s || in_set_mode || find(s) >= 0)
        return s;
    made++;
    if (nlive == MAX_LIVE)
        overflow = 1;
    else
        live[nlive++] = s;
    return s;
}

SDL_Surface *SDL_CreateRGBSurface(Uint32 flags, int w, int h, int depth, Uint32 rmask,
                                  Uint32 gmask, Uint32 bmask, Uint32 amask)
{
    static SDL_Surface *(*real)(Uint32, int, int, int, Uint32, Uint32, Uint32, Uint32);
    if (!real)
        real = next("SDL_CreateRGBSurface");
    return track(real(flags, w, h, depth, rmask, gmask, bmask, amask));
}

SDL_Surface *SDL_CreateRGBSurfaceFrom(void *pixels, int w, int h, int depth, int pitch,
                                      Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask)
{
    static SDL_Surface *(*real)(void *, int, int, int, int, Uint32, Uint32, Uint32, Uint32);
    if (!real)
        real = next("SDL_CreateRGBSurfaceFrom");
    return track(real(pixels, w, h, depth, pitch, rmask, gmask, bmask, amask));
}

/* SDL frees a surface when its reference count drops to 0; never the
 * window's surface while video runs (SDL_Quit frees it, once it no longer
 * is the video surface). */
void SDL_FreeSurface(SDL_Surface *s)
{
    static void (*real)(SDL_Surface *);
    if (!real)
        real = next("SDL_FreeSurface");
    const int i = s ? find(s) : -1;
    const int goes = i >= 0 && s->refcount <= 1 && s != SDL_GetVideoSurface();
    real(s);
    if (goes) {
        live[i] = live[--nlive];
        freed++;
    }
}

/* sdl12-compat makes a converted surface out of sight of the calls above. */
SDL_Surface *SDL_ConvertSurface(SDL_Surface *src, SDL_PixelFormat *fmt, Uint32 flags)
{
    static SDL_Surface *(*real)(SDL_Surface *, SDL_PixelFormat *, Uint32);
    if (!real)
        real = next("SDL_ConvertSurface");
    return track(real(src, fmt, flags));
}

SDL_Surface *SDL_DisplayFormat(SDL_Surface *s)
{
    static SDL_Surface *(*real)(SDL_Surface *);
    if (!real)
        real = next("SDL_DisplayFormat");
    return track(real(s));
}

SDL_Surface *SDL_DisplayFormatAlpha(SDL_Surface *s)
{
    static SDL_Surface *(*real)(SDL_Surface *);
    if (!real)
        real = next("SDL_DisplayFormatAlpha");
    return track(real(s));
}

/* sdl12-compat makes the window's surface through SDL_CreateRGBSurface and
 * frees it inside SDL_Quit; classic SDL makes it out of sight. Either way it
 * is SDL's, not the program's. */
SDL_Surface *SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags)
{
    static SDL_Surface *(*real)(int, int, int, Uint32);
    if (!real)
        real = next("SDL_SetVideoMode");
    in_set_mode++;
    SDL_Surface *s = real(w, h, bpp, flags);
    in_set_mode--;
    return s;
}

/* Written beside path and renamed, so a reader never sees half a picture. */
static void write_ppm(SDL_Surface *s, const char *path)
{
    char part[4096];
    snprintf(part, sizeof part, "%s.part", path);
    FILE *f = fopen(part, "wb");
    if (!f)
        return;
    fprintf(f, "P6\n%d %d\n255\n", s->w, s->h);
    SDL_LockSurface(s);
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++) {
            const Uint8 *p = (const Uint8 *)s->pixels + y * s->pitch + x * bpp;
            Uint32 v = 0;
            for (int k = 0; k < bpp; k++)
                v |= (Uint32)p[k] << (8 * k);  /* little-endian, as on this machine */
            Uint8 rgb[3];
            SDL_GetRGB(v, s->format, &rgb[0], &rgb[1], &rgb[2]);
            fwrite(rgb, 1, 3, f);
        }
    SDL_UnlockSurface(s);
    if (fclose(f) == 0)
        rename(part, path);
}

/* Once the picture is on its way to the screen. */
static void log_flip(void)
{
    static FILE *log;
    const char *path = getenv("SURFACE_WATCH_FLIPS");
    if (!path)
        return;
    if (!log && !(log = fopen(path, "a")))
        return;
    struct timeval t;
    gettimeofday(&t, NULL);
    fprintf(log, "%lld\n", (long long)t.tv_sec * 1000000 + t.tv_usec);
    fflush(log);
}

int SDL_Flip(SDL_Surface *screen)
{
    static int (*real)(SDL_Surface *);
    static int flipped;
    if (!real)
        real = next("SDL_Flip");
    const char *path = getenv("SURFACE_WATCH_FLIP");
    if (!flipped++ && path)
        write_ppm(screen, path);
    const int rc = real(screen);
    log_flip();
    return rc;
}

__attribute__((destructor)) static void report(void)
{
    const char *path = getenv("SURFACE_WATCH_REPORT");
    FILE *f = path ? fopen(path, "w") : NULL;
    if (!f)
        return;
    if (overflow)
        fprintf(f, "overflow\n");
    else
        fprintf(f, "live %d made %d freed %d\n", nlive, made, freed);
    fclose(f);
}
