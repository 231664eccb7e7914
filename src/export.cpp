// Frame export: the frames of each of the figure's animations, composed with
// the current placement, as BMP files; then, from the same frames, the sprite
// sheet, its data file, each animation's previews and the layer sheets; then
// the placement. Print Screen, Ctrl+S and --export all make it.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config.h"

// A 24-bit BMP of a whole frame with its headers, with room to spare.
static std::vector<char> bmp_buf;
// The composed frames as RGB bytes, in frame order, animation after
// animation: exact at any display depth, since frames are composed in full
// colour there.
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
    std::string note;  // what the preview approximated, said after it is saved
};

// Where the sheet, its data file, each animation's GIF and WebP and, with
// --layers, the layer sheets go, in that order.
static std::vector<std::string> handover_paths()
{
    const handnames names = export_names();
    std::vector<std::string> paths;
    for (const std::string &name : {names.sheet, names.data})
        paths.push_back(handover_path(name));
    for (int a = 0; a < animation_count(); a++)
        for (const std::string &name : {names.preview, names.webp})
            paths.push_back(handover_path(animation_file(name, a)));
    for (const layer_entry &layer : layersheets ? layer_sheets() : std::vector<layer_entry>())
        paths.push_back(handover_path(layer.image));
    return paths;
}

// Why a scaled export's sheets and previews are not made.
static void too_large(handover &f)
{
    snprintf(f.why, sizeof f.why, "at --scale %d the frames would be more than %ld pixels", sheetscale,
             scaled_pixels_max);
}

// The sheet, trimmed with --trim, its cells placed by --scale, --extrude and
// --padding, and its data file; the grid of those cells.
static sheet_grid make_sheet(handover &sheet, handover &data)
{
    const handnames names = export_names();
    const cut whole = {0, 0, shape().w, shape().h};
    const sheet_layout layout = {plan_sheet(trimsheet ? visible_cut(frames_rgba.data()) : whole), trimsheet,
                                 names.sheet, names.tag,
                                 layersheets ? layer_sheets() : std::vector<layer_entry>()};
    const bool fits = sheet_fits(layout.grid);
    sheet.made = fits && encode_sheet(frames_rgba.data(), layout.grid, sheet.data);
    if (!fits)
        too_large(sheet);
    else if (!sheet.made)
        snprintf(sheet.why, sizeof sheet.why, "the PNG could not be made");
    // No data file of a sheet not made: it would place frames in an older one.
    std::string json;
    sheet_data(json, layout);
    data.data.assign(json.begin(), json.end());
    data.made = fits;
    if (!fits)
        too_large(data);
    return layout.grid;
}

// The GIF and the WebP of an animation's loop, --scale times as large as the frames.
static void make_previews(int anim, handover &gif, handover &webp, bool fits)
{
    if (!fits) {
        too_large(gif);
        too_large(webp);
        gif.made = webp.made = false;
        return;
    }
    const int k = sheetscale, w = shape().w * k, h = shape().h * k;
    const size_t first = size_t(frames_before(anim)) * frame_pixels(), n = size_t(animation(anim).frames);
    const Uint8 *own_rgb = &frames_rgb[first * 3], *own_rgba = &frames_rgba[first * 4];
    std::vector<Uint8> rgb, rgba;
    if (k > 1) {
        const int rows = shape().h * int(n);  // the frames one under another
        rgb.resize(n * frame_pixels() * 3 * size_t(k) * size_t(k));
        rgba.resize(n * frame_pixels() * 4 * size_t(k) * size_t(k));
        scale_pixels(own_rgb, shape().w, rows, 3, k, rgb.data());
        scale_pixels(own_rgba, shape().w, rows, 4, k, rgba.data());
    }
    gif.made = encode_preview(k > 1 ? rgb.data() : own_rgb, anim, w, h, gif.data, gif.why, sizeof gif.why);
    gif.note = gif.made ? preview_note() : "";
    webp.made = encode_webp(k > 1 ? rgba.data() : own_rgba, anim, w, h, webp.data, webp.why, sizeof webp.why);
}

// With --layers, the sheet of each part, in the sheet's cells.
static void make_layers(handover *layers, const sheet_grid &g, bool fits)
{
    for (int part = 0; part < int(shape().parts.size()); part++) {
        handover &f = layers[part];
        f.made = fits && encode_layer_sheet(part, g, f.data);
        if (!fits)
            too_large(f);
        else if (!f.made)
            snprintf(f.why, sizeof f.why, "the PNG could not be made");
    }
}

int save_handover()
{
    static std::vector<handover> files;
    const std::vector<std::string> paths = handover_paths();
    files.resize(paths.size());
    for (size_t k = 0; k < files.size(); k++) {
        files[k].name = paths[k];
        files[k].why[0] = '\0';
        files[k].note.clear();
    }
    const sheet_grid grid = make_sheet(files[0], files[1]);
    for (int a = 0; a < animation_count(); a++)
        make_previews(a, files[2 + 2 * size_t(a)], files[3 + 2 * size_t(a)], sheet_fits(grid));
    if (layersheets)
        make_layers(&files[2 + 2 * size_t(animation_count())], grid, sheet_fits(grid));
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
                if (!f.note.empty())
                    fprintf(stderr, "%s: %s\n", name, f.note.c_str());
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

// The BMP file of frame i of an animation, the last frame written first:
// out07.bmp for the first animation's frame 0 of 8, out-idle-03.bmp for idle's of 4.
static std::string frame_name(int anim, int i)
{
    const int number = animation(anim).frames - 1 - i;
    char name[64];
    if (anim == 0)
        snprintf(name, sizeof name, out_pattern, number);
    else
        snprintf(name, sizeof name, out_animation_pattern, animation(anim).name.c_str(), number);
    return name;
}

std::vector<std::string> export_files()
{
    std::vector<std::string> paths;
    for (int a = 0; a < animation_count(); a++)
        for (int i = 0; i < animation(a).frames; i++)
            paths.push_back(frame_name(a, i));
    for (const std::string &path : handover_paths())
        paths.push_back(path);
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
    const size_t nframes = size_t(all_frames());
    frames_rgb.resize(nframes * frame_pixels() * 3);
    frames_rgba.resize(nframes * frame_pixels() * 4);
    std::vector<pending> frames(nframes);
    std::vector<int> written(nframes);
    std::vector<int> err(nframes);  // why a frame was not written, for --desktop's title
    std::vector<std::string> names(nframes);
    for (int a = 0, k = 0; a < animation_count(); a++)
        for (int i = 0; i < animation(a).frames; i++, k++) {
            blit_nana(scratch, a, i);
            read_frame(scratch, &frames_rgb[size_t(k) * frame_pixels() * 3]);
            if (usealpha)
                compose_rgba(&frames_rgba[size_t(k) * frame_pixels() * 4], a, i);
            names[k] = frame_name(a, i);
            const long size = encode_bmp(scratch);
            written[k] = size < 0 ? -1 : write_temp(names[k].c_str(), bmp_buf.data(), size_t(size), frames[k]);
            err[k] = written[k] == 0 || size < 0 ? 0 : errno;
        }
    SDL_FreeSurface(scratch);
    if (!usealpha)  // the sheet's, the previews' and the layer sheets' RGBA, as --alpha composes it above
        sheet_pixels(frames_rgb.data(), frames_rgba.data());
    int unsaved = 0;
    for (size_t k = 0; k < nframes; k++) {
        const char *name = names[k].c_str();
        fprintf(stderr, "Saving %s\n", name);
        if (written[k] == 0 && replace_target(frames[k]) != 0)
            err[k] = errno;
        else if (written[k] == 0) {
            file_saved();
            continue;
        }
        fprintf(stderr, "Couldn't save %s\n", name);
        unsaved_cause(name, err[k]);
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
