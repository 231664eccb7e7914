// Streams: descriptors 0, 1 and 2 kept taken, so a run started with one
// closed (some launchers do) never writes its messages into a file or the X
// connection that would otherwise get that number.
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "config.h"

void guard_streams()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {  // only if /dev/null failed for a lower one
            dup2(null, fd);
            if (null > 2)
                close(null);
        }
    }
}
