// Frame export: the eight frames, composed with the current placement, as BMP files.
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "config.h"

// Writes the surface to a temporary file beside the target and renames it
// over the target only once it is complete, so a failed write never destroys
// an earlier export.
static int save_bmp(SDL_Surface *surface, const char *name)
{
    char tmp[64 + 16];  // room for the name, a leading dot and the suffix
    snprintf(tmp, sizeof tmp, ".%s.XXXXXX", name);
    int fd = mkstemp(tmp);
    if (fd < 0)
        return -1;
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);  // mkstemp's 0600 would hide the frames from others

    FILE *fp = fdopen(fd, "wb");
    if (!fp) {
        close(fd);
        remove(tmp);
        return -1;
    }
    static char frame_buf[1 << 16];  // a whole frame in one write
    setvbuf(fp, frame_buf, _IOFBF, sizeof frame_buf);
    SDL_RWops *rw = SDL_RWFromFP(fp, 0);
    int rc = rw ? SDL_SaveBMP_RW(surface, rw, 0) : -1;
    if (rw)
        SDL_RWclose(rw);
    if (ferror(fp))
        rc = -1;
    if (fclose(fp) != 0)
        rc = -1;
    if (rc == 0 && rename(tmp, name) != 0)
        rc = -1;
    if (rc != 0)
        remove(tmp);
    return rc;
}

void save_nana()
{
    SDL_Surface *scratch = new_frame();
    if (!scratch) {
        fprintf(stderr, "Couldn't export frames\n");
        return;
    }
    for (int i = 0; i < nframes; i++) {
        char name[64];
        blit_nana(scratch, i);
        snprintf(name, sizeof name, out_pattern, nframes - 1 - i);
        fprintf(stderr, "Saving %s\n", name);
        if (save_bmp(scratch, name) != 0)
            fprintf(stderr, "Couldn't save %s\n", name);
    }
    SDL_FreeSurface(scratch);
}
