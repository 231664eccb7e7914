// Fixed settings of tumblix: window, timing, colours, file names, sway and keys.
#pragma once

#include <array>
#include <SDL/SDL.h>

#include "tumblix.h"

constexpr int win_bpp = 32;
constexpr const char *win_title = "Tumblix";
constexpr int zoom_max = 8;  // the view scales each frame 1 to 8 times, as the screen allows
constexpr int least_bpp = 15;  // bits a pixel below which a display may have too few colours
// Where sdl12-compat puts the window unless the user says otherwise (SDL_VIDEO_WINDOW_POS).
constexpr const char *window_corner = "0,0";
// SDL video drivers that show nothing; refused unless the user names them.
constexpr std::array<const char *, 2> unseen_drivers = {"offscreen", "dummy"};
constexpr Uint32 zoom_quiet = 60;  // ms without a key press before the window is resized

constexpr Uint32 frame_period = 100;  // ms between frames: each frame's duration at start
constexpr int duration_min = 20, duration_max = 2000;  // ms a frame's duration may be
// Where there is no X connection to wait on (another video driver), the loop
// looks for events this often.
constexpr Uint32 poll_delay = 10;  // ms

// Magenta: the ground of every frame and the transparent colour of every image.
constexpr Uint8 key_r = 255, key_g = 0, key_b = 255;
// With --alpha, a pixel whose alpha is below this becomes magenta; the others
// show at full strength.
constexpr Uint8 alpha_opaque = 128;

// The figure's shape where the folder has no figure file: eight frames of
// 128 x 128, the parts and sway below.
constexpr int default_frames = 8;
constexpr int default_w = 128;
constexpr int default_h = 128;

// The figure file: the shape of the figure in the folder worked in, read at
// start; one it can't take ends the run with shape_status.
constexpr const char *figure_file = "figure.txt";
constexpr long figure_max_size = 64 * 1024;  // bytes; a larger file is refused unread
constexpr int shape_status = 8;
constexpr int side_min = 16, side_max = 1024;  // the canvas's width and height, pixels
constexpr size_t part_name_max = 16;           // letters a part's name may have
constexpr int sway_limit = 1024;               // the largest sway, either way, in pixels
// Statuses of parts of a figure file that fail to load, as the default's:
// legs 2, feet 4, any other 3.
constexpr int part_status = 3;

// An image file whose header declares a larger picture is refused unread:
// decoding one costs seconds and gigabytes.
constexpr int image_side_max = 32767;  // pixels, either way
constexpr int image_square = 4096;
constexpr long image_pixels_max = long(image_square) * image_square;
// An XPM's values line ("40 2 1 1") longer than this is refused as damaged.
constexpr size_t xpm_values_max = 4096;  // bytes

constexpr const char *seq_folder = "seq";  // where the patterns below look
constexpr const char *legs_pattern = "seq/leg-%01d.png";
constexpr const char *face_pattern = "seq/grenade2-%03d.png";
constexpr const char *arml_pattern = "seq/arm-l-%01d.png";
constexpr const char *armr_pattern = "seq/arm-r-%01d.png";
constexpr const char *feet_pattern = "seq/foot-%01d.png";
constexpr const char *out_pattern = "out%02d.bmp";
constexpr const char *sheet_file = "out-sheet.png";          // the frames left to right
// The sheet is at most this wide: frames beyond go on further rows.
constexpr int sheet_width_max = 4096;
constexpr const char *sheet_data_file = "out-sheet.json";    // where they lie in it
constexpr const char *preview_file = "out-preview.gif";      // the loop, animated
// --name NAME (or --name=NAME) names those three and the tag instead; without
// it the tag is named after the folder worked in, or this when that has no name.
constexpr const char *name_option = "--name";
constexpr size_t name_max = 64;
// --out DIR (or --out=DIR) writes those three into DIR instead; the BMPs and
// the placement file stay in the folder worked in.
constexpr const char *out_option = "--out";
constexpr const char *unnamed_tag = "figure";
constexpr int unsaved_status = 6;  // --export: a file could not be written
constexpr int unread_placement_status = 7;  // --export: the placement file could not be read

// The default shape's parts in drawing order, with what a failure prints,
// the status it ends the run with, and the offsets that act on each.
struct default_part {
    const char *name, *pattern, *failure;
    int status;
    tuning tune;
};
constexpr std::array<default_part, 6> default_parts = {{
    {"legs", legs_pattern, "Couldn't load legs", 2, tune_none},
    {"arm-l", arml_pattern, "Couldn't load left arm", 3, tune_arml},
    {"arm-r", armr_pattern, "Couldn't load right arm", 3, tune_armr},
    {"body", "", "", 5, tune_body},
    {"face", face_pattern, "Couldn't load face", 3, tune_face},
    {"feet", feet_pattern, "Couldn't load feet", 4, tune_none},
}};
constexpr std::array<part_id, 5> default_loads = {part_legs, part_face, part_arml, part_armr, part_feet};

// The body sways by these amounts, indexed by frame.
constexpr std::array<int, default_frames> offsetx = {3, 1, 0, 0, -1, -3, 0, 0};
constexpr std::array<int, default_frames> offsety = {5, 3, 0, 2, 5, 3, 0, 2};

// A tuning key moves one offset by one pixel; W is bound separately because
// Shift reverses it.
struct tunekey {
    SDLKey sym;
    int *offset;
    int step;
};
// The navigation keys sit where the keypad's digits do and act as them, for
// keyboards without a keypad.
constexpr std::array<tunekey, 16> tunekeys = {{
    {SDLK_KP4, &bgoffx, -1},
    {SDLK_KP6, &bgoffx, +1},
    {SDLK_KP8, &bgoffy, -1},
    {SDLK_KP2, &bgoffy, +1},
    {SDLK_KP9, &armoffy, -1},
    {SDLK_KP3, &armoffy, +1},
    {SDLK_KP7, &faceoffy, -1},
    {SDLK_KP1, &faceoffy, +1},
    {SDLK_LEFT, &bgoffx, -1},
    {SDLK_RIGHT, &bgoffx, +1},
    {SDLK_UP, &bgoffy, -1},
    {SDLK_DOWN, &bgoffy, +1},
    {SDLK_PAGEUP, &armoffy, -1},
    {SDLK_PAGEDOWN, &armoffy, +1},
    {SDLK_HOME, &faceoffy, -1},
    {SDLK_END, &faceoffy, +1},
}};
constexpr SDLKey spread_key = SDLK_w;    // armw - 1, or + 1 with Shift
constexpr SDLKey export_key = SDLK_PRINT;
// Ctrl+S exports too: desktops that take Print Screen for their own
// screenshots never let it reach the window.
constexpr SDLKey export_ctrl_key = SDLK_s;
constexpr SDLKey reload_key = SDLK_F5;      // reload every image file
constexpr SDLKey placement_key = SDLK_l;    // read the placement file
constexpr SDLKey pause_key = SDLK_SPACE;    // pause and resume
constexpr SDLKey next_key = SDLK_PERIOD;    // while paused: the next frame
constexpr SDLKey back_key = SDLK_COMMA;     // while paused: the frame before
constexpr SDLKey onion_key = SDLK_o;        // the onion skin on and off
constexpr SDLKey part_key = SDLK_TAB;       // the next part; with Shift the one before
constexpr SDLKey undo_key = SDLK_z;         // with Ctrl: undo; with Ctrl+Shift: redo
constexpr SDLKey redo_key = SDLK_y;         // with Ctrl: redo
constexpr SDLKey ground_key = SDLK_g;       // the window's next ground
constexpr SDLKey strip_key = SDLK_i;        // the status strip under the picture on and off

// While paused, ] and [ make the frame on show 10 ms longer or shorter; with
// Shift, every frame, playing or paused. SDL names the key, not what the
// layout prints on it with Shift.
struct timekey {
    SDLKey sym;
    int step;  // ms
};
constexpr std::array<timekey, 2> timekeys = {{
    {SDLK_RIGHTBRACKET, +10},
    {SDLK_LEFTBRACKET, -10},
}};

// With Ctrl, these move the chosen part one pixel: in the frame on show
// while paused, or with Shift too in every frame. Without Ctrl they keep
// their places in tunekeys.
struct movekey {
    SDLKey sym;
    int dx, dy;
};
constexpr std::array<movekey, 8> movekeys = {{
    {SDLK_LEFT, -1, 0},
    {SDLK_RIGHT, +1, 0},
    {SDLK_UP, 0, -1},
    {SDLK_DOWN, 0, +1},
    {SDLK_KP4, -1, 0},
    {SDLK_KP6, +1, 0},
    {SDLK_KP8, 0, -1},
    {SDLK_KP2, 0, +1},
}};

// The undo history keeps this many changes of the placement; the oldest go first.
constexpr size_t undo_limit = 10000;

// --desktop: a message after the title, cut to this many characters (with its
// " …"), shows this long; the warnings of a start longer, as more is to read.
constexpr size_t message_chars = 48;
constexpr Uint32 message_time = 3000;        // ms
constexpr Uint32 start_message_time = 5000;  // ms

// --desktop: the window a failed start shows its lines in, wrapped to its
// width, until a key or its close button.
constexpr const char *notice_title = "Tumblix: couldn't start";
constexpr int notice_font_size = 15;  // pixels
constexpr int notice_w = 560;
constexpr int notice_max_h = 440;  // rows beyond end in a "…" row
constexpr int notice_blank_h = 120;  // with no font to write in: the title alone
constexpr int notice_margin = 12;
constexpr int notice_indent = 24;  // of a line's rows after its first
constexpr SDL_Color notice_paper = {250, 250, 246, 0};
constexpr SDL_Color notice_ink = {20, 20, 20, 0};

// What the window writes of its own (the banner and the strip) has one
// readable size at every zoom: it never grows with the picture.
constexpr int window_text_size = 12;  // pixels

// --desktop: the message on show is written over the lower part of the
// picture too, whole, on a band the window's width, in as many rows as it needs.
constexpr int banner_margin = 2;  // around the text
constexpr SDL_Color banner_paper = {24, 24, 24, 0};
constexpr SDL_Color banner_ink = {250, 250, 246, 0};

// The status strip under the picture: its items flow into rows the window's
// width, each row strip_skip pixels below the last. A --desktop message shows
// over its lower rows.
constexpr int strip_skip = 14;   // pixels
constexpr int strip_margin = 2;  // around the text
constexpr SDL_Color strip_paper = {40, 40, 44, 0};
constexpr SDL_Color strip_ink = {250, 250, 246, 0};

// The font the notice, the banner and the strip are written in.
constexpr const char *font_family = "DejaVu Sans";  // asked of fontconfig
constexpr const char *font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // else

// The window's grounds in the order G shows them, magenta first; the checks
// are squares of check_side frame pixels, the top-left one check_light.
struct groundcolour {
    const char *name;
    SDL_Color colour;  // of the checks, the dark squares
    bool checks;
};
constexpr std::array<groundcolour, 4> grounds = {{
    {"magenta", {key_r, key_g, key_b, 0}, false},
    {"checks", {204, 204, 204, 0}, true},
    {"black", {0, 0, 0, 0}, false},
    {"white", {255, 255, 255, 0}, false},
}};
constexpr size_t alpha_ground = 1;  // with --alpha the window starts on the checks
constexpr int check_side = 8;
constexpr SDL_Color check_light = {255, 255, 255, 0};

// The chosen part's outline on the window: alternating runs of this many
// screen pixels, black and white.
constexpr int outline_run = 4;

// The onion skin: the frame before, blended this much (of 255) over magenta.
constexpr int onion_strength = 64;

// Where the kernel can't tell of changes, image files are looked at this
// often: a look, a stat of 41 files, costs 0.07 to 0.2 ms, so two looks a
// second stay under 0.05 % of a core.
constexpr Uint32 watch_period = 500;  // ms
// A file written in several steps is reloaded once it has been quiet this
// long, or at once when it is closed after writing or renamed into place.
constexpr Uint32 watch_quiet = 30;  // ms
// Set in the environment, turns the watcher off: only for measuring its cost.
constexpr const char *nowatch_env = "TUMBLIX_NO_WATCH";
// Set in the environment, the watcher only looks, as where the kernel can't
// tell of changes: for testing those looks.
constexpr const char *noinotify_env = "TUMBLIX_NO_INOTIFY";

// The placement file: read at start and by the placement key, saved with
// each export and as you go.
constexpr const char *placement_file = "out-placement.txt";
// A file whose own text (its comments and blank lines, the rest written anew
// by each save) passes placement_max_size is refused; the placement's lines
// take at most placement_room more, so whatever a save writes reads again.
// Beyond both together a file is refused unread.
constexpr long placement_max_size = 64 * 1024;  // bytes
// The room is that of the largest placement of the largest figure: 64 frame
// lines of 32 parts of 16-letter names, every value at placement_limit, each
// line ended by two bytes.
constexpr long placement_room = 80 * 1024;      // bytes
constexpr int placement_limit = 1000000;        // largest offset or shift, either way, it may hold
static_assert(placement_room >= 80 + frames_max * (20 + parts_max * long(part_name_max + 20)),
              "the largest placement's lines fit the room");
// While the placement file does not read, a close keeps the placement in this
// file beside it instead.
constexpr const char *unsaved_placement_file = "out-placement-unsaved.txt";
// One that holds another window's placement is left for out-placement-unsaved-2.txt, and
// so on up to this many files.
constexpr int unsaved_files_max = 99;
// A change of the placement is saved once it has stood this long (ms); see placement_changed.
constexpr Uint32 placement_quiet = 500;

// + and - scale the view one step. SDL names a key by what it gives without
// Shift: the main-row + is "=" on most layouts, its own key on some.
struct zoomkey {
    SDLKey sym;
    int step;
};
constexpr std::array<zoomkey, 5> zoomkeys = {{
    {SDLK_EQUALS, +1},
    {SDLK_PLUS, +1},
    {SDLK_KP_PLUS, +1},
    {SDLK_MINUS, -1},
    {SDLK_KP_MINUS, -1},
}};
