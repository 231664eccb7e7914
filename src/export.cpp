// Frame export: the eight frames, composed with the current placement, as BMP
// files; then, from the same frames, the sprite sheet, its data file and the
// animated preview.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config.h"

// A 24-bit BMP of a whole frame with its headers, with room to spare.
static char bmp_buf[win_w * win_h * 4 + 1024];
// The composed frames as RGB bytes, in frame order: exact at any display
// depth, since frames are composed in full colour there.
static Uint8 frames_rgb[nframes * win_w * win_h * 3];
// With --alpha, the same frames composed in full RGBA, for the sheet.
static Uint8 frames_rgba[nframes * win_w * win_h * 4];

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

void read_frame(SDL_Surface *frame, Uint8 *rgb)
{
    for (int y = 0; y < win_h; y++)
        for (int x = 0; x < win_w; x++, rgb += 3)
            SDL_GetRGB(read_pixel(frame, x, y), frame->format, rgb, rgb + 1, rgb + 2);
}

void cause_text(int err, char *buf, size_t size)
{
    const char *plain = err == EACCES || err == EPERM    ? "permission denied"
                        : err == ENOENT || err == ENOTDIR ? "no such folder"
                        : err == EISDIR                   ? "a folder, not a file"
                        : err == EINVAL                   ? "not a file"
                        : err == ELOOP                    ? "a link that loops"
                        : err == ENOSPC || err == EDQUOT  ? "no room on the disk"
                        : err == EROFS                    ? "a read-only file system"
                                                          : nullptr;
    snprintf(buf, size, "%s", plain ? plain : strerror(err));
    buf[0] = char(tolower(static_cast<unsigned char>(buf[0])));
}

// One file handed over with the frames.
struct handover {
    const char *name = "";
    std::vector<Uint8> data;
    bool made = false;
    char why[128] = "";  // why it could not be made or written
    pending p;
    int written = -1;
};

void save_handover()
{
    static handover files[3];
    handover &sheet = files[0], &data = files[1], &preview = files[2];
    sheet.name = sheet_file;
    data.name = sheet_data_file;
    preview.name = preview_file;
    for (handover &f : files)
        f.why[0] = '\0';
    sheet.made = usealpha ? encode_sheet_rgba(frames_rgba, sheet.data)
                          : encode_sheet(frames_rgb, sheet.data);
    if (!sheet.made)
        snprintf(sheet.why, sizeof sheet.why, "the PNG could not be made");
    std::string json;
    sheet_data(json);
    data.data.assign(json.begin(), json.end());
    data.made = true;
    preview.made = encode_preview(frames_rgb, preview.data, preview.why, sizeof preview.why);
    // Written together, then synced one by one, as the frames are.
    for (handover &f : files) {
        f.written = f.made ? write_temp(f.name, f.data.data(), f.data.size(), f.p) : -1;
        if (f.made && f.written != 0)
            cause_text(errno, f.why, sizeof f.why);
    }
    for (handover &f : files) {
        fprintf(stderr, "Saving %s\n", f.name);
        if (f.written == 0) {
            if (replace_target(f.p) == 0) {
                file_saved();
                if (&f == &preview && *preview_note())
                    fprintf(stderr, "%s: %s\n", f.name, preview_note());
                continue;
            }
            cause_text(errno, f.why, sizeof f.why);
        }
        fprintf(stderr, "Couldn't save %s\n%s\n", f.name, f.why);
        file_unsaved(f.name, f.why);
    }
}

// A frame's cause is not printed, but the title may show it.
static void unsaved_cause(const char *name, int err)
{
    char why[128] = "the BMP could not be made";
    if (err)
        cause_text(err, why, sizeof why);
    file_unsaved(name, why);
}

bool save_frames()
{
    SDL_Surface *scratch = new_frame();
    if (!scratch) {
        tell("Couldn't export frames\n");
        return false;
    }
    // All eight are written, each in one write, before any is synced, so the
    // disk flushes them together.
    pending frames[nframes];
    int written[nframes];
    int err[nframes] = {};  // why a frame was not written, for --desktop's title
    char names[nframes][64];
    for (int i = 0; i < nframes; i++) {
        blit_nana(scratch, i);
        read_frame(scratch, frames_rgb + i * win_w * win_h * 3);
        if (usealpha)
            compose_rgba(frames_rgba + i * win_w * win_h * 4, i);
        snprintf(names[i], sizeof names[i], out_pattern, nframes - 1 - i);
        const long size = encode_bmp(scratch);
        written[i] = size < 0 ? -1 : write_temp(names[i], bmp_buf, size_t(size), frames[i]);
        err[i] = written[i] == 0 || size < 0 ? 0 : errno;
    }
    SDL_FreeSurface(scratch);
    for (int i = 0; i < nframes; i++) {
        fprintf(stderr, "Saving %s\n", names[i]);
        if (written[i] == 0 && replace_target(frames[i]) != 0)
            err[i] = errno;
        else if (written[i] == 0) {
            file_saved();
            continue;
        }
        fprintf(stderr, "Couldn't save %s\n", names[i]);
        unsaved_cause(names[i], err[i]);
    }
    return true;
}

bool save_nana()
{
    if (!save_frames())
        return false;
    save_handover();
    return true;
}
