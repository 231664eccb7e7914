/* Times a move from the key press to the window: for each line read from
 * standard input, a key name (e.g. "Left"), presses Ctrl with that key
 * through the XTEST extension, as a keyboard does, and polls the window's
 * pixels every quarter millisecond until they differ from before; prints
 * the milliseconds from the press to that first poll. With --plain, each
 * line's keys are pressed as given, without Ctrl, in order and released the
 * other way round ("a", "Shift_L+a").
 * Usage: move_watch WINDOW [--plain] */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

static std::vector<char> pixels(Display *dpy, Window win)
{
    XWindowAttributes wa;
    XGetWindowAttributes(dpy, win, &wa);
    XImage *img = XGetImage(dpy, win, 0, 0, wa.width, wa.height, AllPlanes, ZPixmap);
    if (!img)
        return {};
    std::vector<char> out(img->data, img->data + size_t(img->bytes_per_line) * img->height);
    XDestroyImage(img);
    return out;
}

static void press(Display *dpy, KeySym sym, bool down)
{
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down, CurrentTime);
}

int main(int argc, char **argv)
{
    const bool plain = argc == 3 && strcmp(argv[2], "--plain") == 0;
    if (argc != 2 && !plain) {
        fprintf(stderr, "usage: move_watch WINDOW [--plain]\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "move_watch: no display\n");
        return 1;
    }
    const Window win = strtoul(argv[1], nullptr, 0);
    char line[64];
    setvbuf(stdout, nullptr, _IOLBF, 0);
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        std::vector<KeySym> keys;
        if (!plain)
            keys.push_back(XK_Control_L);
        for (char *name = strtok(line, "+"); name; name = strtok(nullptr, "+")) {
            keys.push_back(XStringToKeysym(name));
            if (keys.back() == NoSymbol) {
                fprintf(stderr, "move_watch: no key %s\n", name);
                return 2;
            }
        }
        XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
        const std::vector<char> before = pixels(dpy, win);
        for (KeySym key : keys)
            press(dpy, key, true);
        XFlush(dpy);
        const auto t0 = std::chrono::steady_clock::now();
        while (pixels(dpy, win) == before)
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        const auto t1 = std::chrono::steady_clock::now();
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            press(dpy, *key, false);
        XFlush(dpy);
        printf("%.3f\n", std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    XCloseDisplay(dpy);
    return 0;
}
