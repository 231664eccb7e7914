/* Watches a window's pixels for the latency benchmark: for each line
 * "present" or "absent" read from standard input, polls the window every
 * millisecond until a pixel of the given colour is (or no longer is) on it,
 * and prints the monotonic clock's time of that first poll in nanoseconds
 * (steady_clock: the clock Python's time.monotonic_ns reads).
 * Usage: frame_watch WINDOW RRGGBB */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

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
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "frame_watch: no display\n");
        return 1;
    }
    const Window win = strtoul(argv[1], nullptr, 0);
    const unsigned long colour = strtoul(argv[2], nullptr, 16);
    char line[32];
    setvbuf(stdout, nullptr, _IOLBF, 0);
    while (fgets(line, sizeof line, stdin)) {
        const int want = strncmp(line, "present", 7) == 0;
        int got;
        while ((got = shows(dpy, win, colour)) != want) {
            if (got < 0) {
                fprintf(stderr, "frame_watch: can't read the window\n");
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        printf("%lld\n", (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    }
    XCloseDisplay(dpy);
    return 0;
}
