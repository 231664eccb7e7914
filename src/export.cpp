// Frame export: the figure's frames, composed with the current placement, as BMP
// files; then, from the same frames, the sprite sheet, its data file and the
// animated preview; then the placement. Print Screen, Ctrl+S and --export
// all make it.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config.h"

// A 24-bit BMP of a whole frame with its headers, with room to spare.
static std::vector<char> bmp_buf;
// The composed frames as RGB bytes, in frame order: exact at any display
// depth, since frames are composed in full colour there.
static std::vector<Uint8> frames_rgb;
// The same as the sheet shows them: made from those, or with --alpha composed
// in full RGBA from the art's own alpha.
static std::vector<Uint8> frames_rgba;

// The pixels of a frame.
static size_t frame_pixels()
{
    return size_t(shape().w) * size_t(shape().h);
}

// The frame as BMP bytes in bmp_buf; their count, or -1.
static long encode_bmp(SDL_Surface *frame)
{
    bmp_buf.resize(frame_pixels() * 4 + 1024);
    SDL_RWops *rw = SDL_RWFromMem(bmp_buf.data(), int(bmp_buf.size()));
    if (!rw)
        return -1;
    long size = SDL_SaveBMP_RW(frame, rw, 0) == 0 ? SDL_RWtell(rw) : -1;
    SDL_RWclose(rw);
    return size;
}

void read_frame(SDL_Surface *frame, Uint8 *rgb)
{
    for (int y = 0; y < frame->h; y++)
        for (int x = 0; x < frame->w; x++, rgb += 3)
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
    std::string name;
    std::vector<Uint8> data;
    bool made = false;
    char why[128] = "";  // why it could not be made or written
    pending p;
    int written = -1;
};

// The sheet, trimmed with --trim, and its data file.
static void make_sheet(handover &sheet, handover &data, const handnames &names)
{
    if (!usealpha)
        sheet_pixels(frames_rgb.data(), frames_rgba.data());
    const cut whole = {0, 0, shape().w, shape().h};
    const sheet_layout layout = {trimsheet ? visible_cut(frames_rgba.data()) : whole, trimsheet,
                                 names.sheet, names.tag};
    sheet.made = encode_sheet(frames_rgba.data(), layout.frame, sheet.data);
    if (!sheet.made)
        snprintf(sheet.why, sizeof sheet.why, "the PNG could not be made");
    std::string json;
    sheet_data(json, layout);
    data.data.assign(json.begin(), json.end());
    data.made = true;
}

int save_handover()
{
    static handover files[3];
    handover &sheet = files[0], &data = files[1], &preview = files[2];
    const handnames names = export_names();
    sheet.name = handover_path(names.sheet);
    data.name = handover_path(names.data);
    preview.name = handover_path(names.preview);
    for (handover &f : files)
        f.why[0] = '\0';
    make_sheet(sheet, data, names);
    preview.made = encode_preview(frames_rgb.data(), preview.data, preview.why, sizeof preview.why);
    // Written together, then synced one by one, as the frames are.
    for (handover &f : files) {
        f.written = f.made ? write_temp(f.name.c_str(), f.data.data(), f.data.size(), f.p) : -1;
        if (f.made && f.written != 0)
            save_cause(f.name.c_str(), errno, f.why, sizeof f.why);
    }
    int unsaved = 0;
    for (handover &f : files) {
        const char *name = f.name.c_str();
        fprintf(stderr, "Saving %s\n", name);
        if (f.written == 0) {
            if (replace_target(f.p) == 0) {
                file_saved();
                if (&f == &preview && *preview_note())
                    fprintf(stderr, "%s: %s\n", name, preview_note());
                continue;
            }
            cause_text(errno, f.why, sizeof f.why);
        }
        fprintf(stderr, "Couldn't save %s\n%s\n", name, f.why);
        file_unsaved(name, f.why);
        unsaved++;
    }
    return unsaved;
}

// The BMP file of frame i (0-7): the last frame is written first.
static void frame_name(char *buf, size_t size, int i)
{
    snprintf(buf, size, out_pattern, shape().frames - 1 - i);
}

std::vector<std::string> export_files()
{
    std::vector<std::string> paths;
    for (int i = 0; i < shape().frames; i++) {
        char name[64];
        frame_name(name, sizeof name, i);
        paths.push_back(name);
    }
    const handnames names = export_names();
    for (const std::string &name : {names.sheet, names.data, names.preview})
        paths.push_back(handover_path(name));
    return paths;
}

// A frame's cause is not printed, but the title may show it.
static void unsaved_cause(const char *name, int err)
{
    char why[128] = "the BMP could not be made";
    if (err)
        cause_text(err, why, sizeof why);
    file_unsaved(name, why);
}

int save_frames()
{
    SDL_Surface *scratch = new_frame();
    if (!scratch) {
        tell("Couldn't export frames\n");
        return -1;
    }
    // All are written, each in one write, before any is synced, so the
    // disk flushes them together.
    const int nframes = shape().frames;
    frames_rgb.resize(size_t(nframes) * frame_pixels() * 3);
    frames_rgba.resize(size_t(nframes) * frame_pixels() * 4);
    pending frames[frames_max];
    int written[frames_max];
    int err[frames_max] = {};  // why a frame was not written, for --desktop's title
    char names[frames_max][64];
    for (int i = 0; i < nframes; i++) {
        blit_nana(scratch, i);
        read_frame(scratch, &frames_rgb[size_t(i) * frame_pixels() * 3]);
        if (usealpha)
            compose_rgba(&frames_rgba[size_t(i) * frame_pixels() * 4], i);
        frame_name(names[i], sizeof names[i], i);
        const long size = encode_bmp(scratch);
        written[i] = size < 0 ? -1 : write_temp(names[i], bmp_buf.data(), size_t(size), frames[i]);
        err[i] = written[i] == 0 || size < 0 ? 0 : errno;
    }
    SDL_FreeSurface(scratch);
    int unsaved = 0;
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
        unsaved++;
    }
    return unsaved;
}

// With --alpha, the pixels of partial alpha the sheet keeps and the BMPs and
// the preview show fully or not at all, said once after the Saving lines.
static void say_cut_alpha()
{
    long n = 0;
    for (size_t k = 3; usealpha && k < frames_rgba.size(); k += 4)
        n += frames_rgba[k] > 0 && frames_rgba[k] < 255;
    if (n)
        fprintf(stderr, "the BMPs and the preview cut %ld pixel%s of partial alpha at %d; the sheet keeps them\n",
                n, n == 1 ? "" : "s", alpha_opaque);
}

int export_nana()
{
    export_begun();
    const int frames = save_frames();
    if (frames < 0)
        return 1;  // nothing written
    const int others = save_handover();
    say_cut_alpha();
    return frames + others + (save_placement() ? 0 : 1);
}
