// Work area: the room a window may take on the desktop, with the window
// manager's frame around it counted, as the manager tells it on the X server.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <SDL/SDL_syswm.h>

#include "config.h"

// Up to n 32-bit cardinals of a property, from the offset'th on; how many were read.
static long read_cardinals(Display *d, Window w, const char *name, long offset, long *out, long n)
{
    const Atom atom = XInternAtom(d, name, True);
    if (atom == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, w, atom, offset, n, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            != Success
        || !data)
        return 0;
    long got = 0;
    if (type == XA_CARDINAL && format == 32)  // Xlib hands 32-bit items over as longs
        for (; got < n && got < long(count); got++)
            out[got] = reinterpret_cast<long *>(data)[got];
    XFree(data);
    return got;
}

// The work area of the desktop on show (_NET_WORKAREA), else the screen;
// less the frame the manager has put round the window (_NET_FRAME_EXTENTS),
// set only once it has framed it. A window manager keeps a window that grows
// inside the work area; the program keeps it no larger.
bool work_room(int &w, int &h)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    Display *d = info.info.x11.display;
    const Window root = DefaultRootWindow(d);
    long area[4] = {0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
    long desktop = 0;
    read_cardinals(d, root, "_NET_CURRENT_DESKTOP", 0, &desktop, 1);
    if (read_cardinals(d, root, "_NET_WORKAREA", 4 * desktop, area, 4) != 4)
        read_cardinals(d, root, "_NET_WORKAREA", 0, area, 4);
    long frame[4] = {};  // left, right, top, bottom
    const Window client = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
    read_cardinals(d, client, "_NET_FRAME_EXTENTS", 0, frame, 4);
    w = int(area[2] - frame[0] - frame[1]);
    h = int(area[3] - frame[2] - frame[3]);
    return true;
}
