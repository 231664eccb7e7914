/* Times key presses for the key latency benchmark: gives the window the
 * keyboard focus, then for each key name read from standard input (an X
 * keysym name, such as KP_4) presses and releases that key through the XTEST
 * extension, as a keyboard would, and prints the microseconds from the press
 * to the window's title (WM_NAME) changing, which the program does as it
 * handles the key. Each key must change the title. Prints "timeout" after 2 s.
 * Usage: key_watch WINDOW */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

static long long micros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits for a change of WM_NAME on win; false after timeout_us.
static bool title_changed(Display *dpy, Window win, Atom name, long long deadline)
{
    for (;;) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == PropertyNotify && ev.xproperty.window == win && ev.xproperty.atom == name)
                return true;
        }
        const long long left = deadline - micros();
        if (left <= 0)
            return false;
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, int(left / 1000) + 1);
    }
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: key_watch WINDOW\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "key_watch: no display\n");
        return 1;
    }
    int ev, err, major, minor;
    if (!XTestQueryExtension(dpy, &ev, &err, &major, &minor)) {
        fprintf(stderr, "key_watch: the X server has no XTEST\n");
        return 1;
    }
    const Window win = strtoul(argv[1], nullptr, 0);
    const Atom name = XInternAtom(dpy, "WM_NAME", False);
    XSelectInput(dpy, win, PropertyChangeMask);
    XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
    XSync(dpy, False);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    char line[64];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(line));
        if (!code) {
            fprintf(stderr, "key_watch: no key %s\n", line);
            return 1;
        }
        XSync(dpy, True);  // nothing left from before
        const long long t0 = micros();
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
        XFlush(dpy);
        if (title_changed(dpy, win, name, t0 + 2000000))
            printf("%lld\n", micros() - t0);
        else
            printf("timeout\n");
    }
    XCloseDisplay(dpy);
    return 0;
}
