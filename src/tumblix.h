// Program-wide state of tumblix and the functions its modules offer each other.
#pragma once

#include <array>
#include <string>
#include <vector>
#include <SDL/SDL.h>
#include <SDL/SDL_ttf.h>

// What a module that has something to do at a later time answers when it has nothing due.
constexpr Uint32 never_due = 0xFFFFFFFF;

// The most frames and parts a figure may have.
constexpr int frames_max = 64;
constexpr int parts_max = 32;
constexpr int animations_max = 16;

// One sprite sequence: slot i holds frame i, null until loaded.
using sequence = std::array<SDL_Surface *, frames_max>;

// figure.cpp: the figure's shape, made once at start from figure.txt in the
// folder worked in or, without one, from the defaults in config.h; every
// module reads it. A figure holds one or more animations of the same parts.
enum tuning { tune_none, tune_body, tune_arml, tune_armr, tune_face };  // the offsets acting on a part
struct part_shape {
    std::string name;     // as Tab, the title and the placement file name it: "arm-l"
    std::string failure;  // the line its failure to load ends the run with: "Couldn't load left arm"
    int status;           // and the exit status
    tuning tune;
};
struct animation_shape {
    std::string name;  // as the title, the placement file and the sheet's tags name it; "" for
                       // the one animation of a figure without animation lines
    int frames = 0;    // the loop's length
    std::vector<int> swayx, swayy;      // the body's offset in each frame
    std::vector<std::string> patterns;  // by part, its frames' files, "seq/arm-l-%01d.png";
                                        // "" for the body and a part left out
};
struct figure_shape {
    int w = 0, h = 0;               // the canvas
    std::vector<part_shape> parts;  // in drawing order, bottom first, the body among them
    int body = 0;                   // the body's index in parts
    std::vector<int> loads;         // the parts with files, in loading order
    std::vector<animation_shape> animations;  // at least one; the first plays at start
    std::string folder;  // the folder the patterns look in, named when missing ("seq"); or ""
};
const figure_shape &shape();
const animation_shape &animation(int a);  // shape().animations[a]
int animation_count();
int all_frames();              // of every animation
int frames_before(int anim);   // of the animations before it: where its first lies among all
void set_shape(const figure_shape &s);  // before anything is loaded
figure_shape default_shape();
int take_shape();  // figure.txt's shape, or the default; 0, or 8 after saying why not
// The shape in the text of a figure file: 0, or -1 with why saying which line is wrong.
int read_shape(const char *text, size_t size, figure_shape &s, char *why, size_t whysize);
bool good_pattern(const char *pattern, char *why, size_t whysize);  // one %d or %0Nd, %% for %
std::string frame_path(const char *pattern, int frame);  // the pattern's number put in, as printf would
bool figure_file_in(const std::string &folder);  // whether the folder has a figure file
bool shape_in(const std::string &folder, figure_shape &s);  // the folder's figure file read, if it reads

// tuning.cpp: the tuning as one value: the figure's five offsets and, for each
// of its animations, each frame's shift of each part and each frame's
// duration. Every module reads it through tuned(); it changes only between
// begin_tuning and end_tuning, which make the step of the undo history and a
// new revision when something really changed. The loop compares the
// revisions once a pass and brings the picture, the title and the save up to date.
constexpr size_t noffsets = 5;
// The offsets in the order the placement file names them.
enum offset_id { offset_bodyx, offset_bodyy, offset_arms, offset_face, offset_w };
struct shift {
    int dx, dy;
};
struct animation_tuning {
    std::array<std::array<shift, parts_max>, frames_max> shifts;  // shifts[frame][part]; zero beyond the shape
    std::array<int, frames_max> durations;                         // ms each frame stays on show
};
struct tuning_value {
    std::array<int, noffsets> offsets;
    std::vector<animation_tuning> animations;  // in the figure's order: one today
};
tuning_value usual_tuning();  // no placement: offsets and shifts zero, every frame frame_period ms
void reset_tuning();  // usual_tuning(), no change under way: for a new shape
bool same_tuning(const tuning_value &a, const tuning_value &b);
const tuning_value &tuned();
const animation_tuning &tuned_animation();  // the animation on show's
void begin_tuning();  // a change begins; a change begun inside another is part of it
tuning_value &change_tuning();  // the value to change: between begin_tuning and end_tuning only
animation_tuning &change_animation_tuning();  // its animation on show's part, likewise
void tuning_so_far();  // inside a long change (a drag): what changed so far shows and is saved
// The change ends: if anything changed, a step of the undo history (none with
// recorded false: undo and redo themselves, the placement at start) and a new
// revision. True when anything changed.
bool end_tuning(bool recorded = true);
unsigned tuning_revision();   // bumped by every change that changed something
unsigned picture_revision();  // by a change of what a frame shows: the offsets or the shifts
// Two placements made from one base, field by field (each offset, each
// frame's shift of each part, each frame's duration): a field mine changed
// since base keeps mine, every other takes theirs; a field both changed to
// different values keeps mine and is listed.
struct tuning_conflict {
    int animation;
    int frame;  // -1 for an offset
    int which;  // the offset (offset_id) or the part; -1 for the frame's duration
    shift mine, theirs;  // an offset or a duration in dx alone
};
tuning_value merge_tuning(const tuning_value &base, const tuning_value &mine, const tuning_value &theirs,
                          std::vector<tuning_conflict> &conflicts);

// animation.cpp: the animation the window shows, an index of the shape's and the tuning's animations
int animation_on_show();
const animation_shape &animation_shown();
void show_animation(int a);  // undo and redo show the animation their step was made in
bool step_animation(int step);  // A +1, Shift+A -1; false for a figure of one animation
// After a switch since last asked, the frame to show: 0 after A, else the
// frame on show (seq) within the new animation's loop; -1 without one.
int take_switch(int seq);
std::string animation_title();  // "  idle" when the figure has several, else ""

// options.cpp: the command line
extern bool usealpha;   // --alpha: the images' own alpha counts (cut at 128 for the BMPs)
extern bool checkonly;  // --check: the figure's files checked, no window opened
extern bool desktop;    // --desktop: messages show in the window too
extern bool exportonly; // --export: the figure exported once, no window opened
extern bool trimsheet;  // --trim: the sheet holds only the frames' visible rectangle
extern bool layersheets;  // --layers: a sheet of each part and of the body beside the sheet
extern int sheetpadding;  // --padding: clear pixels between the sheet's cells and around them
extern int sheetextrude;  // --extrude: pixels of each cell's edge repeated around it
extern int sheetscale;    // --scale: the sheet and the previews this many times as large
extern const char *handname;  // --name: the sheet's, data file's, preview's and tag's; or null
extern std::string outfolder; // --out: the folder they are written to, as a full path; or ""
const char *read_options(int argc, char *argv[]);  // the body path; null after the usage line

// streams.cpp: standard input, output and error, never left closed
void guard_streams();  // first of all: /dev/null on any of descriptors 0, 1 and 2 that is closed

// folder.cpp: the figure's own folder, when the working directory has no seq/
// (with --desktop, whenever the body image's folder has one)
const char *enter_figure_folder(const char *body);  // the body path to load from the folder worked in
// With body a frame inside a seq/ that holds no seq/: "seq/leg-0.png is one of
// the frames of the figure in /home/ann/hero; open its body image" (", body.png"
// when the figure's folder holds one image file alone); else "".
std::string frame_opened(const char *body);
// With --desktop, a picture with no figure about it: "holiday.png is not a
// figure's body image: no seq/ beside it or in /home/ann".
std::string no_figure(const char *body);

// alpha.cpp: the transparency an image carries of its own
Uint32 read_pixel(const SDL_Surface *s, int x, int y);  // 8 to 32 bits a pixel
// Whether pixels of this many bytes hold whole 8-bit channels at byte shifts, no palette.
bool byte_channels(const SDL_PixelFormat *f, int bytes);
bool own_transparency(const SDL_Surface *image);  // an alpha channel or a colour key
long hidden_pixels(SDL_Surface *image);  // transparent or translucent, and not magenta
SDL_Surface *alpha_keyed(SDL_Surface *image);  // full colour, magenta where alpha < 128 or keyed
// The image's pixels as straight RGBA bytes; alpha 0 and magenta as (0, 0, 0, 0); null if no memory.
SDL_Surface *alpha_rgba(SDL_Surface *image);
// A 32-bit surface whose pixels are R, G, B, A bytes (with alpha false, the
// fourth is unused): over bytes of w x h if given, else of its own.
SDL_Surface *rgba_surface(Uint8 *bytes, int w, int h, bool alpha);

// image.cpp: image files read into keyed surfaces in the format frames are
// composed in (the display's, or full colour on a display of under 24 bits)
SDL_Surface *load_image(const char *path);  // null on failure, image_error() says why
const char *image_error();
const char *image_warning();  // "" or what the artist should know about the last image loaded
SDL_Surface *keyed_copy(SDL_Surface *image);  // the image itself is left to the caller
SDL_Surface *new_frame();                     // a window-sized surface to compose into
SDL_Surface *image_rgba(SDL_Surface *keyed);  // with --alpha, the art's own RGBA; else null
void free_image(SDL_Surface *keyed);          // a loaded image and its RGBA

// bound.cpp: the size an image file declares, bounded before it is decoded
const char *over_bound(long w, long h);  // null, or why a picture of w x h is refused
// null, or why the file's header is refused; the file is left at its start
const char *over_declared_bound(SDL_RWops *rw, const char *ext);

// nana.cpp: the body image and the figure's sprite sequences
extern SDL_Surface *bgnd;
extern std::array<std::array<sequence, parts_max>, animations_max> art;  // art[anim][part][frame]; the body's part holds none
SDL_Surface *layer_image(int anim, int part, int frame);  // the body image, the part's frame, or null (left out)
// A sequence the figure loads: a part's frames in one animation.
struct sequence_ref {
    int part;
    const char *pattern;  // the shape's own string
    int frames;
    sequence *slots;      // its place in art
};
std::vector<sequence_ref> figure_sequences();  // in loading order: animation after animation, parts left out skipped
int load_nana(sequence &seqs, const char *pattern, int first, int last);
void free_nana(sequence &seqs, int count);
int load_figure(const char *body);  // 0, or the exit status of the step that failed; says why
const char *figure_warnings();      // a line for each file loaded with a warning, in order
int figure_failures();              // files of the last load_figure that would not load
void free_figure();
void note_warning(std::string &lines, const char *path);  // the last image's warning line, if any
std::vector<std::string> figure_files(const char *body);  // the body image, then every frame in loading order

// overwrite.cpp: an export never writes over a file the figure reads
int refuse_overwrite(const char *body);  // 0, or 4 after naming both files

// check.cpp: --check, the figure loaded as a run would, without a window
int check_nana(const char *body);  // 0 all good, 1 warnings only, or a run's failure status

// batch.cpp: --export, the figure loaded as a run would and exported, without a window
int export_batch(const char *body);  // 0, 6 if a file could not be written, 7 if the placement
                                     // file does not read, or a run's failure status
int start_figure(const char *body);  // load_figure, its warnings, then the placement file

// blit.cpp: the frame composer
// The layer of part in frame of an animation: where it goes from the centre,
// offsets, sway and shift added.
void layer_offset(int anim, int part, int frame, int &dx, int &dy);
void rect_center(SDL_Surface *dst, SDL_Rect *rect, int w, int h);
int blit_center(SDL_Surface *dst, SDL_Surface *src, int dx, int dy);
// ground: null for the magenta ground, or a surface of dst's size copied in first
void blit_nana(SDL_Surface *dst, int anim, int frame, SDL_Surface *ground = nullptr);
void source_over(const Uint8 *src, Uint8 *dst);  // RGBA bytes: src laid over dst, in place
void compose_rgba(Uint8 *rgba, int anim, int frame);  // W x H RGBA bytes, from (0, 0, 0, 0)
void compose_part_rgba(Uint8 *rgba, int anim, int frame, int part);  // that part alone, as compose_rgba lays it
// Where a part (in drawing order) lands in frame, as the composer lays it: its
// keyed image, the part of it drawn (from) and where (to, before clipping to
// the frame); false when it lies wholly outside.
bool place_part(int anim, int frame, int part, SDL_Surface *&image, SDL_Rect &from, SDL_Rect &to);
// The frame as the window shows it: blit_nana's, or with --alpha the RGBA
// composition laid over the ground
void blit_window(SDL_Surface *dst, int anim, int frame, SDL_Surface *ground);

// clock.cpp: the frame clock and each frame's duration
enum frame_step { frame_start, frame_wait, frame_draw };
extern bool ticking;
extern Uint32 ticks;
int frame_duration(int anim, int frame);  // ms, as the tuning has it
frame_step tick_frame(Uint32 now, int frame);  // frame: the one on show; a draw shows frame + 1
void restart_clock(Uint32 now);  // the frame on show stays its duration from now
Uint32 clock_wait(Uint32 now);   // ms until the next frame is due, 0 if it is
Uint32 time_left(Uint32 now, Uint32 since, Uint32 period);  // ms until period has passed since since
// Makes one frame (0 to N - 1) or, with frame -1, every frame step ms longer; false,
// and nothing changed, when a duration would leave duration_min..duration_max.
bool retime(animation_tuning &t, int frame, int step);

// keys.cpp: what each key press does
void press_key(const SDL_keysym &key);   // export, reload, placement, play, zoom or tune
bool is_export(SDLKey sym, SDLMod mod);  // Print Screen, or Ctrl+S
struct movekey;
const movekey *move_key(SDLKey sym, SDLMod mod);  // Ctrl with an arrow or keypad 4 6 8 2
int history_key(SDLKey sym, SDLMod mod);  // Ctrl+Z -1 (undo), Ctrl+Shift+Z or Ctrl+Y +1, else 0
void tune_nana(tuning_value &t, SDLKey sym, SDLMod mod);  // mod: the key event's own modifiers
int zoom_step(SDLKey sym);               // +1, -1, or 0 for a key that does not zoom
int duration_step(SDLKey sym);           // ] +10, [ -10 (ms), or 0 for another key
bool is_modifier(SDLKey sym);           // Shift, Ctrl, Alt, Meta, the locks

// kept.cpp: no key or button lost or counted twice across a resize
bool keys_waiting();         // or a button press
void keys_before_resize();   // just before SDL_SetVideoMode
void keys_after_resize();    // once the window is resized and drawn

// held.cpp: a key held down counts once
void count_held_keys_once();  // on SDL's X connection, once the window is open

// video.cpp: SDL's video, started on a display the user sees
int start_video(bool say_why = true);  // 0, or -1 after saying why not (if it should)
bool classic_sdl();  // SDL 1.2 itself, not sdl12-compat

// view.cpp: the window, showing each frame scaled 1 to 8 times, never larger than the screen
int open_view();  // the W x H window titled "Tumblix"; -1 if it can't be opened
const char *view_error();  // why open_view failed
void close_view();
void show_frame(int seq);  // composes frame seq and puts it on the screen
void update_strip();       // the status strip, drawn again at once if what it says changed
void zoom_view(int step);         // asks for a zoom one step larger or smaller
void key_pressed(Uint32 now);     // the window is not resized while keys come quickly
void settle_view(Uint32 now);     // resizes the window to the zoom asked for, when quiet
Uint32 view_wait(Uint32 now);     // ms until settle_view would resize; never_due for none
void scale_frame(SDL_Surface *src, SDL_Surface *dst, int k);  // same depth, dst k times as large
int frame_on_show();              // the frame index 0 to N - 1 in the window, -1 before the first
int view_zoom();                  // the scale the window shows the frame at now

// workarea.cpp: the room on the desktop for the window itself: the work area
// less the window manager's frame; false where the X server can't be asked
bool work_room(int &w, int &h);

// play.cpp: pause, step and what a paused loop must redraw
bool play_key(SDLKey sym, Uint32 now);  // Space, . and , ; false for other keys
bool paused();
Uint32 play_wait(Uint32 now);  // ms until the next frame, or never_due while paused and unchanged
int take_step();        // frames stepped since last asked (0 to N - 1): +1 per ., -1 per ,
void picture_changed(); // the art, the placement, the zoom or the onion skin changed
bool take_redraw();     // whether the picture changed since last asked

// onion.cpp: the frame before, faint behind the frame on show, in the window only
void toggle_onion();
bool onion_on();
SDL_Surface *onion_ground(int frame);  // the ground for frame, or null (off, or no memory)
void free_onion();

// ground.cpp: what the window shows behind the figure, chosen with G; never exported
void cycle_ground();           // magenta, checks, black, white, magenta again
const char *ground_title();    // "  ground checks", or "" on the ground at start
const char *ground_name();     // "magenta", "checks", "black" or "white"
SDL_Surface *ground_surface(); // null for magenta (or no memory), else the ground painted
void free_ground();

// help.cpp: --help and --version, answered before SDL starts
bool answer_help(int argc, char *argv[]);  // true if it printed the help or the version

// replace.cpp: replacing a file safely, in two steps (write_temp, then
// replace_target once it should be on disk) or in one (replace_file); each
// gives 0, or -1 with errno saying why
struct pending {
    std::string target;  // the name, or the file its symbolic links lead to
    std::string tmp;     // the temporary file beside it
    int fd = -1;
};
int write_temp(const char *name, const void *data, size_t size, pending &p);
int replace_target(pending &p);
int replace_file(const char *name, const void *data, size_t size);
// Why name could not be replaced, err its errno: cause_text's words, or those of a link to a missing folder.
void save_cause(const char *name, int err, char *buf, size_t size);

// export.cpp: writing the frames, the sheet, its data file, the previews,
// the layer sheets and the placement; each gives the count of files it could not write
int export_nana();    // all of it, for Print Screen, Ctrl+S and --export
int save_frames();    // its parts: the frames' BMP files (-1: none could be composed),
int save_handover();  // then the sheet, its data file, the previews and the layer sheets
std::vector<std::string> export_files();  // the paths of the files above, placement aside
void read_frame(SDL_Surface *frame, Uint8 *rgb);  // a composed frame's pixels as RGB bytes
// A failed write's cause in the plain words the other messages use, or the
// system's own in lower case.
void cause_text(int err, char *buf, size_t size);

// names.cpp: the names of what an export hands over
bool good_name(const char *name);  // 1 to 64 letters, digits, - or _
struct handnames {
    std::string sheet, data, preview, webp;  // out-sheet.png ..., or NAME.png, NAME.json, NAME.gif, NAME.webp
    std::string tag;  // NAME, or the name of the folder worked in
};
handnames export_names();
std::string with_suffix(const std::string &file, const std::string &suffix);  // "hero.gif", "idle": "hero-idle.gif"
std::string animation_file(const std::string &file, int anim);  // a preview's of an animation: -NAME after the first
std::string handover_path(const std::string &name);  // where one of those is written: in --out's folder
std::string folder_name();  // the folder worked in: "hero" for /home/ann/hero; "" for /
std::string json_string(const std::string &text);  // quoted and escaped, as valid UTF-8

// trim.cpp: the frames cut to what is visible in them, given as RGBA bytes,
// row by row, in frame order, animation after animation
struct cut {
    int x, y, w, h;  // within the W x H frame
};
cut visible_cut(const Uint8 *frames);  // every pixel of alpha above 0; 1 x 1 at 0, 0 if none

// cells.cpp: where each frame's cell lies in the sheet, with --scale,
// --extrude and --padding; the frames given as for trim.cpp. Each animation
// starts a new row.
struct sheet_grid {
    cut frame;                     // each frame's part (all of it, or what --trim keeps), at 1x
    int scale, padding, extrude;   // the options'
    int w, h;                      // the whole sheet's size
};
sheet_grid plan_sheet(const cut &frame);    // by the options
// Frame i's cell in the sheet (i among all the frames, animation after
// animation), its extrusion outside it.
cut cell_rect(const sheet_grid &g, int i);
bool sheet_fits(const sheet_grid &g);       // its scaled frames within scaled_pixels_max
void fill_sheet(const sheet_grid &g, const Uint8 *frames, Uint8 *sheet);  // the sheet's RGBA, g.w x g.h
// w x h pixels of bytes each, k times as large into dst, each a k x k block.
void scale_pixels(const Uint8 *src, int w, int h, int bytes, int k, Uint8 *dst);

// sheet.cpp and preview.cpp: what an export hands to game engines, made from
// the composed frames given as RGB bytes (the sheet: as RGBA bytes),
// row by row, in frame order, animation after animation; the preview's w x h each
void sheet_pixels(const Uint8 *rgb, Uint8 *rgba);  // magenta fully transparent, the rest opaque
bool encode_sheet(const Uint8 *frames, const sheet_grid &g, std::vector<Uint8> &png);
struct layer_entry {
    std::string name, image;  // the part's, and its layer sheet's file
};
struct sheet_layout {
    sheet_grid grid;
    bool trimmed;  // --trim
    std::string image, tag;
    std::vector<layer_entry> layers;  // with --layers, in drawing order
};
void sheet_data(std::string &json, const sheet_layout &layout);  // the frames' places and timing, as JSON
// An animation's loop; frames: its first
bool encode_preview(const Uint8 *frames, int anim, int w, int h, std::vector<Uint8> &gif, char *why, size_t whysize);
const char *preview_note();  // "" or which frames of the last preview were approximated

// webp.cpp: the loop as a lossless animated WebP, alpha and all, from RGBA
// frames of w x h, each its own duration, looping forever
bool encode_webp(const Uint8 *frames, int anim, int w, int h, std::vector<Uint8> &webp, char *why, size_t whysize);

// layers.cpp: with --layers, a sheet of each part and of the body, each
// cell holding that part alone as placed in that frame, the sheet's cells
std::vector<layer_entry> layer_sheets();  // their names and files, in drawing order
bool encode_layer_sheet(int part, const sheet_grid &g, std::vector<Uint8> &png);

// watch.cpp: the image files reloaded when they change on disk, and the
// placement file taken
void watch_figure(const char *body);  // before loading: what the files are now
bool check_figure(Uint32 now);        // reloads what changed; true if any file was
void reload_figure();                 // reloads every file
Uint32 watch_wait(Uint32 now);        // ms until check_figure has work; never_due for none
int watch_descriptor();               // the kernel's notices to wait on, or -1
void watch_told();                    // the descriptor has news for check_figure
void unwatch_figure();

// wait.cpp: the loop's sleep until the earliest moment something is due,
// woken at once by an X event, a file's change or SIGINT and SIGTERM
bool start_wait();           // after the window opens; false: no X connection, 10 ms slices
void wait_events(Uint32 ms); // sleeps up to ms (never_due: until woken); not while events wait
bool quit_signalled();       // SIGINT or SIGTERM came: the quit event is not a close by the artist
void stop_wait();

// words.cpp: the lines of the placement file and figure.txt split into words
struct word {
    const char *s;
    size_t len;
    std::string text() const { return std::string(s, len); }
};
bool is_word(const word &w, const char *text);
bool blank(char c);  // a space, a tab, or a carriage return, vertical tab or form feed
// Where the comment that ends the line [p, end) begins, with the blanks
// before it; end if it has none.
const char *comment_of(const char *p, const char *end);
std::vector<word> split_words(const char *p, const char *end);  // before the line's comment
size_t bom_of(const char *text, size_t size);  // 3 when the text starts with UTF-8's byte-order mark, else 0
// A word as a message shows it: quoted when plain and at most longest bytes, else "a word".
std::string shown_word(const word &w, size_t longest);
struct fault {
    char *why;
    size_t size;
    int lineno;  // 0: a fault of the whole file
};
// Writes "line N: " and the format into why; gives -1.
int refuse(const fault &f, const char *format, ...) __attribute__((format(printf, 2, 3)));

// placement.cpp: the tuning kept in the placement file: taken at start and
// when it changes on disk, saved with each export and as you go, never over a
// file that does not read
std::string placement_lines();  // what a new file gets: the offsets' line, then each frame's shifts
// The text of a placement file with the placement written into it: its
// comments and blank lines kept, its lines of the placement rewritten in
// place; a text that does not read gives placement_lines().
std::string placement_rewritten(const char *text, size_t size);
// Takes the placement from the text of a placement file: 0, or -1 with why
// saying which line is wrong, the placement left as it was.
int read_placement(const char *text, size_t size, char *why, size_t whysize);
void start_placement();  // before the first frame: the file's placement, if there is one
void placement_changed(Uint32 now);  // the loop saw the tuning change
Uint32 placement_wait(Uint32 now);   // ms until a change is due to be saved, or never_due
void autosave_placement(Uint32 now); // each pass of the loop: saves a change once due
void flush_placement();  // at the end: saves a change not yet saved
bool save_placement();  // after an export; false if the file could not be written
void load_placement();  // from the placement file
void placement_file_changed();  // the watcher saw it change: taken as L takes it
bool placement_refused();  // the file, as last read, does not read: nothing replaces it
std::string placement_why();  // why it does not read ("line 3: ..."), or "" when it reads or is missing

// unsaved.cpp: the placement kept beside a placement file that does not read
void keep_unsaved();    // at the end of a run, while the file does not read: the placement
                        // into unsaved_placement_file, said on standard error
bool close_held();      // a close asked: with --desktop, the first while the file does not
                        // read only says where the placement is kept; true then

// message.cpp: what a run says, on standard error and, with --desktop, at the
// end of the title for a while
void tell(const char *format, ...) __attribute__((format(printf, 1, 2)));  // to stderr, and kept
std::vector<std::string> told_lines();  // what was told since last followed, line by line
std::string cut_message(const std::string &text);  // at most message_chars, "…" where cut
void post_message(const std::string &text, Uint32 now, Uint32 ms);  // only with --desktop
void post_warnings(const char *lines, Uint32 now);  // a start's notes, then its warnings: the first, and how many
void start_note(const std::string &line);  // a start's line, printed already, first in its message
void export_begun();  // an export's tally of files: 0 saved, none failed
void file_saved();
void file_unsaved(const char *name, const char *cause);  // cause may be ""
bool follow_messages(Uint32 now);  // posts what was told and the export's tally, or ends
                                   // the message on show; true if the title must change
const std::string &title_message();  // "  saved 13 files", or ""
const std::string &window_message();  // the message on show uncut, without the spaces: "saved 13 files", or ""
Uint32 message_wait(Uint32 now);     // ms until the message on show ends, or never_due

// notice.cpp: with --desktop, a failed start's lines in a window until a key or its close button
void show_notice();

// font.cpp: the font the program writes in, and text wrapped to a width
TTF_Font *open_font(int size);  // fontconfig's DejaVu Sans, else Debian's file; null if neither opens
int text_width(TTF_Font *font, const std::string &text);  // pixels
std::vector<std::string> wrap_line(TTF_Font *font, const std::string &line, int width);  // rows
// A font for the window, the same size at every zoom, opened at its first
// use: SDL_ttf is started then and ended by close_font.
struct window_font {
    bool started;
    TTF_Font *opened;  // null if none opens
    int size;          // pixels; 0 for none yet
};
TTF_Font *font_at(window_font &font, int size);
void close_font(window_font &font);

// banner.cpp: with --desktop, the message on show over the lower part of the window
void draw_banner(SDL_Surface *screen);  // after the frame, before the flip; nothing with no message
void close_banner();

// strip.cpp: the status strip under the picture, shown with I (with --desktop from the start)
bool strip_shown();
void toggle_strip();
int strip_height(int k);  // pixels under a picture at zoom k; 0 while hidden
bool strip_stale(int frame);  // shown, and what it says of frame is not what is drawn
void draw_strip(SDL_Surface *screen, int k, int frame);  // after the frame, under it
void strip_lost();  // the window was made again: the strip is drawn whole next time
void close_strip();
// Items, one a line, flowed into as few rows of width as they go, two spaces
// apart: a row breaks only between items, or between the words of an item
// wider than a row; an item's no-break spaces keep it whole.
std::vector<std::string> flow_items(TTF_Font *font, const std::string &items, int width);

// pointer.cpp: a left click chooses the part under it, a drag moves it, the wheel zooms
void pointer_event(const SDL_Event &event);  // every event, before a key press acts: a key ends a drag
void follow_pointer();  // once the events are drained: the drag follows the last motion
int part_at(int frame, int x, int y);  // the part on top at frame pixel (x, y), or -1 for none
bool part_box(int frame, int part, SDL_Rect &box);  // the smallest box of the pixels it draws; false if none

// outline.cpp: the chosen part's box marked on the window, never in a frame
void draw_outline(SDL_Surface *screen, int zoom, int frame);  // after the frame, before the flip

// title.cpp: the window title
void show_title();  // once a pass of the loop: set only when it reads differently
// The part chosen with its shift in frame: "[arm-r -1 +2]"; a part must be chosen.
std::string chosen_part_text(int frame);
std::vector<std::string> offset_items();  // "body +2 -1", "arms -3", "face +1", "w -2": those acting on the figure

// shift.cpp: each part's own shift in each frame, added to where the composer
// puts it; all zero at start
enum part_id { part_legs, part_arml, part_armr, part_body, part_face, part_feet };  // the default shape's
void choose_part(int step);  // Tab +1, Shift+Tab -1: the next part or the one before, of those drawn
void forget_absent_part();   // no part chosen when the animation on show leaves the chosen one out
int chosen_part();           // the part chosen, or -1 for none
void pick_part(int part);    // a click's choice: a part, or -1 for none
// Moves a part's shift in one frame (0 to N - 1) or, with frame -1, in every frame,
// each way as far as placement_limit lets every frame moved go; false when
// nothing moved (no part, or at the limit).
bool move_part(animation_tuning &t, int part, int frame, int dx, int dy);

// undo.cpp: the history of changes of the tuning, each step kept as the
// values that changed and the animation it was made in
void record_step(const tuning_value &before, const tuning_value &after, int animation);  // by end_tuning
bool undo_change();     // false when there is nothing to undo
bool redo_change();     // false when there is nothing to redo
void forget_changes();  // an empty history, as at start
