// Program-wide state of tumblix and the functions its modules offer each other.
#pragma once

#include <array>
#include <string>
#include <SDL/SDL.h>

// One sprite sequence: slot i holds frame i, null until loaded.
using sequence = std::array<SDL_Surface *, 8>;

// image.cpp: image files read into keyed surfaces in the format frames are
// composed in (the display's, or full colour on a display of under 24 bits)
SDL_Surface *load_image(const char *path);  // null on failure, image_error() says why
const char *image_error();
const char *image_warning();  // "" or what the artist should know about the last image loaded
SDL_Surface *keyed_copy(SDL_Surface *image);  // the image itself is left to the caller
SDL_Surface *new_frame();                     // a window-sized surface to compose into

// nana.cpp: the body image and the five sprite sequences
extern SDL_Surface *bgnd;
extern sequence legs, face, arml, armr, feet;
int load_nana(sequence &seqs, const char *pattern, int first, int last);
void free_nana(sequence &seqs, int count);
int load_figure(const char *body);  // 0, or the exit status of the step that failed; says why
const char *figure_warnings();      // lines to print before the Loaded line
void free_figure();

// blit.cpp: the frame composer and the tuning offsets it reads
extern int bgoffx, bgoffy, armoffy, faceoffy, armw;
void rect_center(SDL_Surface *dst, SDL_Rect *rect, int w, int h);
int blit_center(SDL_Surface *dst, SDL_Surface *src, int dx, int dy);
void blit_nana(SDL_Surface *dst, int frame);

// clock.cpp: the frame clock
enum frame_step { frame_start, frame_wait, frame_draw };
extern bool ticking;
extern Uint32 ticks;
frame_step tick_frame(Uint32 now);
Uint32 frame_wait_time(Uint32 now);  // ms until the next frame is due, at most a period

// keys.cpp: what each key press does
void press_key(const SDL_keysym &key);   // export, reload, placement, zoom or tune
void tune_nana(SDLKey sym, SDLMod mod);  // mod: the key event's own modifiers
int zoom_step(SDLKey sym);               // +1, -1, or 0 for a key that does not zoom
bool keys_waiting();                     // around SDL_SetVideoMode: see keys.cpp
void keys_after_resize();

// video.cpp: SDL's video, started on a display the user sees
int start_video();  // 0, or -1 after saying why not

// view.cpp: the window, showing each frame scaled 1 to 8 times, never larger than the screen
int open_view();  // the 128 x 128 window titled "Tumblix"; -1 if it can't be opened
const char *view_error();  // why open_view failed
void close_view();
void show_frame(int seq);  // composes frame seq and puts it on the screen
void zoom_view(int step);         // asks for a zoom one step larger or smaller
void key_pressed(Uint32 now);     // the window is not resized while keys come quickly
void settle_view(Uint32 now);     // resizes the window to the zoom asked for, when quiet
Uint32 view_wait_time(Uint32 now);  // ms until settle_view has work, at most a frame period
void scale_frame(SDL_Surface *src, SDL_Surface *dst, int k);  // same depth, dst k times as large

// help.cpp: --help and --version, answered before SDL starts
bool answer_help(int argc, char *argv[]);  // true if it printed the help or the version

// replace.cpp: replacing a file safely, in two steps (write_temp, then
// replace_target once it should be on disk) or in one (replace_file)
struct pending {
    std::string target;  // the name, or the file its symbolic links lead to
    std::string tmp;     // the temporary file beside it
    int fd = -1;
};
int write_temp(const char *name, const void *data, size_t size, pending &p);
int replace_target(pending &p);
int replace_file(const char *name, const void *data, size_t size);

// export.cpp: writing the eight frames
bool save_nana();  // false if no frame could be composed

// watch.cpp: the image files reloaded when they change on disk
void watch_figure(const char *body);  // before loading: what the files are now
void check_figure(Uint32 now);        // a few times a second, reloads what changed
void reload_figure();                 // reloads every file

// placement.cpp: the five offsets in the title, in each export and in a file
void show_placement();  // the window title, when the offsets have changed
void save_placement();  // after an export
void load_placement();  // from the placement file
