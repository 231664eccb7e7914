/* Watches a window's pixels for the latency benchmark: for each line
 * "present" or "absent" read from standard input, polls the window every
 * millisecond until a pixel of the given colour is (or no longer is) on it,
 * and prints the CLOCK_MONOTONIC time of that first poll in nanoseconds.
 * Usage: frame_watch WINDOW RRGGBB */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

static int shows(Display *dpy, Window win, unsigned long colour)
{
    XWindowAttributes wa;
    XGetWindowAttributes(dpy, win, &wa);
    XImage *img = XGetImage(dpy, win, 0, 0, wa.width, wa.height, AllPlanes, ZPixmap);
    if (!img)
        return -1;
    int found = 0;
    for (int y = 0; y < img->height && !found; y++)
        for (int x = 0; x < img->width && !found; x++)
            found = (XGetPixel(img, x, y) & 0xffffff) == colour;
    XDestroyImage(img);
    return found;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: frame_watch WINDOW RRGGBB\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "frame_watch: no display\n");
        return 1;
    }
    const Window win = strtoul(argv[1], NULL, 0);
    const unsigned long colour = strtoul(argv[2], NULL, 16);
    char line[32];
    setvbuf(stdout, NULL, _IOLBF, 0);
    while (fgets(line, sizeof line, stdin)) {
        const int want = strncmp(line, "present", 7) == 0;
        const struct timespec ms = {0, 1000000};
        int got;
        while ((got = shows(dpy, win, colour)) != want) {
            if (got < 0) {
                fprintf(stderr, "frame_watch: can't read the window\n");
                return 1;
            }
            nanosleep(&ms, NULL);
        }
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        printf("%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    }
    XCloseDisplay(dpy);
    return 0;
}
