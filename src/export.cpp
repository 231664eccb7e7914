// Frame export: the eight frames, composed with the current placement, as BMP files.
#include <cstdio>

#include "config.h"

// A 24-bit BMP of a whole frame with its headers, with room to spare.
static char bmp_buf[win_w * win_h * 4 + 1024];

// The frame as BMP bytes in bmp_buf; their count, or -1.
static long encode_bmp(SDL_Surface *frame)
{
    SDL_RWops *rw = SDL_RWFromMem(bmp_buf, sizeof bmp_buf);
    if (!rw)
        return -1;
    long size = SDL_SaveBMP_RW(frame, rw, 0) == 0 ? SDL_RWtell(rw) : -1;
    SDL_RWclose(rw);
    return size;
}

bool save_nana()
{
    SDL_Surface *scratch = new_frame();
    if (!scratch) {
        fprintf(stderr, "Couldn't export frames\n");
        return false;
    }
    // All eight are written, each in one write, before any is synced, so the
    // disk flushes them together.
    pending frames[nframes];
    int written[nframes];
    char names[nframes][64];
    for (int i = 0; i < nframes; i++) {
        blit_nana(scratch, i);
        snprintf(names[i], sizeof names[i], out_pattern, nframes - 1 - i);
        const long size = encode_bmp(scratch);
        written[i] = size < 0 ? -1 : write_temp(names[i], bmp_buf, size_t(size), frames[i]);
    }
    SDL_FreeSurface(scratch);
    for (int i = 0; i < nframes; i++) {
        fprintf(stderr, "Saving %s\n", names[i]);
        if (written[i] != 0 || replace_target(frames[i]) != 0)
            fprintf(stderr, "Couldn't save %s\n", names[i]);
    }
    return true;
}
