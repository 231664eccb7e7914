/* Times a drag from the pointer's motion to the window: reads commands from
 * standard input, moves the pointer and presses its left button through the
 * XTEST extension, as a mouse does, and polls the window's pixels every
 * quarter millisecond. Window coordinates:
 *   down X Y      moves to X, Y and presses the left button
 *   move X Y      one motion; prints the ms until the pixels differ from before,
 *                 then keeps the picture they settle on as the picture of X, Y
 *   burst N X Y   N motions at once, the last to X, Y (from the last place);
 *                 prints the ms until the pixels are the picture kept for X, Y
 *   up            lets the button go
 *   row Y         from now on reads only row Y of the window: reading the whole
 *                 of a large window takes the X server milliseconds of its own
 * Usage: drag_watch WINDOW */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using clock_type = std::chrono::steady_clock;

static int only_row = -1;  // the row read, or -1 for the whole window

static std::vector<char> pixels(Display *dpy, Window win)
{
    XWindowAttributes wa;
    XGetWindowAttributes(dpy, win, &wa);
    XImage *img = only_row < 0 ? XGetImage(dpy, win, 0, 0, wa.width, wa.height, AllPlanes, ZPixmap)
                               : XGetImage(dpy, win, 0, only_row, wa.width, 1, AllPlanes, ZPixmap);
    if (!img)
        return {};
    std::vector<char> out(img->data, img->data + size_t(img->bytes_per_line) * img->height);
    XDestroyImage(img);
    return out;
}

static void move_to(Display *dpy, Window win, int x, int y)
{
    int rx, ry;
    Window child;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rx, ry, CurrentTime);
}

static double ms_since(clock_type::time_point t0)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// The pixels once they have stayed the same for 30 ms.
static std::vector<char> settled(Display *dpy, Window win)
{
    std::vector<char> last = pixels(dpy, win);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::vector<char> now = pixels(dpy, win);
        if (now == last)
            return now;
        last = now;
    }
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: drag_watch WINDOW\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "drag_watch: no display\n");
        return 1;
    }
    const Window win = strtoul(argv[1], nullptr, 0);
    std::map<std::pair<int, int>, std::vector<char>> seen;  // the picture of each place moved to
    int at_x = 0, at_y = 0;
    char line[128];
    setvbuf(stdout, nullptr, _IOLBF, 0);
    while (fgets(line, sizeof line, stdin)) {
        int x, y, n;
        if (sscanf(line, "row %d", &only_row) == 1) {
            seen.clear();
            continue;
        } else if (sscanf(line, "down %d %d", &x, &y) == 2) {
            move_to(dpy, win, x, y);
            XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
            XFlush(dpy);
            settled(dpy, win);
        } else if (sscanf(line, "move %d %d", &x, &y) == 2) {
            const std::vector<char> before = pixels(dpy, win);
            move_to(dpy, win, x, y);
            XFlush(dpy);
            const auto t0 = clock_type::now();
            while (pixels(dpy, win) == before)
                std::this_thread::sleep_for(std::chrono::microseconds(250));
            printf("%.3f\n", ms_since(t0));
            seen[{x, y}] = settled(dpy, win);
        } else if (sscanf(line, "burst %d %d %d", &n, &x, &y) == 3 && n > 0 && seen.count({x, y})) {
            const auto t0 = clock_type::now();
            for (int k = 1; k <= n; k++)
                move_to(dpy, win, at_x + (x - at_x) * k / n, at_y + (y - at_y) * k / n);
            XFlush(dpy);
            while (pixels(dpy, win) != seen[{x, y}])
                std::this_thread::sleep_for(std::chrono::microseconds(250));
            printf("%.3f\n", ms_since(t0));
            settled(dpy, win);
        } else if (strncmp(line, "up", 2) == 0) {
            XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
            XFlush(dpy);
            continue;
        } else {
            fprintf(stderr, "drag_watch: can't do %s", line);
            return 2;
        }
        at_x = x;
        at_y = y;
    }
    XCloseDisplay(dpy);
    return 0;
}
