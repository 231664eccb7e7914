// Help and version: what --help and --version print, before SDL starts, so
// both work without a display.
#include <cstdio>
#include <cstring>

#include "config.h"

// Answers a command line that asks only for information, and leaves every other one alone. The
// whole usage text is one constant string, joined by the language from the adjacent literals, and
// answer_help compares the single argument with the names it knows, then prints either this text
// or the version line. Its result tells the caller which case it was: true when something was
// printed, false when nothing was and the arguments are still to be dealt with. It calls nothing
// in SDL and keeps no state between calls. The 41 files the text speaks of are the body image and
// five sequences of eight frames, 1 + 5 * 8.
static const char help_text[] =
    "Usage: tumblix BODY-IMAGE [--alpha] [--desktop]  play, tune and export the figure\n"
    "              [--name NAME] [--trim]\n"
    "       tumblix --export BODY-IMAGE [--alpha] [--name NAME] [--trim]\n"
    "                                                 export it once, with no window\n"
    "       tumblix --check BODY-IMAGE [--alpha]      check the figure's 41 files\n"
    "       tumblix --help | -h                       this text\n"
    "       tumblix --version                         the version\n"
    "\n"
    "Plays an eight-frame figure composed from a body image (BMP, GIF, JPEG, IFF,\n"
    "PCX, PNG, PNM, TGA or XPM) and five sequences of eight frames read from seq/\n"
    "in the working directory or, when it has none, beside the body image: the run\n"
    "then works in the body image's folder and says so first.\n"
    "Magenta (255, 0, 255) is transparent; alpha counts only with --alpha.\n"
    "A body image named like an option is given as ./--help.\n"
    "\n"
    "Options (before or after the body image):\n"
    "  --alpha   for parts drawn on transparent layers: the images' own alpha\n"
    "            counts; the window and the sheet lay the parts over each other\n"
    "            with it, soft edges and shadows kept; the BMPs and the preview\n"
    "            show alpha 128 and above at full strength, the rest not at all;\n"
    "            art keyed with magenta alone exports the same files either way\n"
    "  --check   load every file as a run would, without a window or a display;\n"
    "            print the failures and warnings and a sum; exit 0 all good,\n"
    "            1 warnings only, else the status the run would end with\n"
    "  --export  load the figure and its placement as a run would and write what\n"
    "            Print Screen writes, then end; no window, no display needed;\n"
    "            exit 0 all written, 6 a file could not be, else the run's status\n"
    "  --name NAME (or --name=NAME)  the sheet, its data file and the preview are\n"
    "            NAME.png, NAME.json and NAME.gif, and the tag is NAME; NAME is\n"
    "            1 to 64 letters, digits, - or _\n"
    "  --trim    the sheet holds the frames cut to the smallest rectangle that\n"
    "            holds all they show, with where it lies in the data file\n"
    "  --desktop for a start from a menu, with no terminal: a failed start shows\n"
    "            its lines in a window until a key or its close button; later\n"
    "            messages show at the end of the title and over the foot of the\n"
    "            picture for 3 seconds (a start's warnings for 5); the body\n"
    "            image's folder wins when it has seq/; what is printed stays\n"
    "            the same\n"
    "\n"
    "Files:\n"
    "  seq/leg-0.png .. seq/leg-7.png                legs\n"
    "  seq/grenade2-000.png .. seq/grenade2-007.png  face (three digits)\n"
    "  seq/arm-l-0.png .. seq/arm-l-7.png            left arm\n"
    "  seq/arm-r-0.png .. seq/arm-r-7.png            right arm\n"
    "  seq/foot-0.png .. seq/foot-7.png              feet\n"
    "  out07.bmp .. out00.bmp                        frames 0 to 7, written by Print Screen\n"
    "                                                or Ctrl+S\n"
    "  out-sheet.png, out-sheet.json                 the frames in one RGBA sheet and its data\n"
    "                                                file, for game engines, written with them;\n"
    "                                                its tag is named after the folder\n"
    "  out-preview.gif                               the loop as an animated GIF, written with them\n"
    "  out-placement.txt                             the placement: the offsets, each frame's\n"
    "                                                shifts and duration; read at start and by L,\n"
    "                                                saved as you go and by Print Screen,\n"
    "                                                its comments and blank lines kept\n"
    "\n"
    "Keys (one step per press; a move shows on the next frame, or at once if paused):\n"
    "  Keypad 4 or Left          body one pixel left\n"
    "  Keypad 6 or Right         body one pixel right\n"
    "  Keypad 8 or Up            body one pixel up\n"
    "  Keypad 2 or Down          body one pixel down\n"
    "  Keypad 9 or Page Up       both arms one pixel up\n"
    "  Keypad 3 or Page Down     both arms one pixel down\n"
    "  Keypad 7 or Home          face one pixel up\n"
    "  Keypad 1 or End           face one pixel down\n"
    "  W                         left arm one pixel left, right arm one pixel right\n"
    "  Shift+W                   left arm one pixel right, right arm one pixel left\n"
    "  Tab                       choose the next part: legs, arm-l, arm-r, body, face,\n"
    "                            feet, then round again\n"
    "  Shift+Tab                 choose the part before\n"
    "  Ctrl+arrow key            while paused: the chosen part one pixel, in the frame\n"
    "                            on show only (Ctrl with keypad 4, 6, 8, 2 too)\n"
    "  Ctrl+Shift+arrow key      the chosen part one pixel in all eight frames\n"
    "  ]                         while paused: the frame on show 10 ms longer\n"
    "  [                         while paused: the frame on show 10 ms shorter\n"
    "  Shift+] or Shift+[        every frame 10 ms longer or shorter (20 to 2000 ms)\n"
    "  Ctrl+Z                    undo the last change of the placement (L's too)\n"
    "  Ctrl+Shift+Z or Ctrl+Y    redo it\n"
    "  + or Keypad +             view one step larger, up to 8x or the screen's size\n"
    "  - or Keypad -             view one step smaller, down to 1x\n"
    "  Print Screen              export the frames, sheet, preview and placement\n"
    "  Ctrl+S                    the same, for desktops that take Print Screen\n"
    "  Space                     pause, or play on from the frame on show\n"
    "  .                         while paused: the next frame\n"
    "  ,                         while paused: the frame before\n"
    "  O                         onion skin: the frame before, faint (window only)\n"
    "  G                         the window's ground: magenta, checks, black, white\n"
    "                            (with --alpha from the checks)\n"
    "  I                         the status strip under the picture (window only)\n"
    "  L                         take the placement from out-placement.txt\n"
    "  F5                        reload the body image and all forty frames\n"
    "Close the window to quit; Escape does nothing. Art files that change on disk\n"
    "are reloaded at once, playing or paused.\n"
    "\n"
    "Exit status: 0 closed; 4 usage or feet; 255 no video; 1 no window;\n"
    "5 body image; 2 legs; 3 face or an arm; 6 --export couldn't write a file.\n";

// Takes the arguments as main receives them, with the program's name in argv[0], and only reads
// them, so after false the caller can parse the same argc and argv from the start. The result says
// whether the request was answered, not whether the output could be written: what fputs and printf
// return is not looked at.
bool answer_help(int argc, char *argv[])
{
    // argc counts the program's name too, so 2 means exactly one argument. "tumblix --help" passes
    // with 2, while "tumblix --help --alpha" has 3 and gets false, even though the first argument
    // is a known one. The test also has to come before the comparisons: with no argument argv[1]
    // is a null pointer, which strcmp must not be given.
    if (argc != 2)
        return false;
    // strcmp wants the whole argument to match, case included, so "--Help" or "--help=x" is not
    // taken for a request. This is also why a body image named --help can be given as ./--help:
    // the leading "./" makes the strings differ. The text goes out through fputs, which reads no
    // format, so a percent sign added to it would print as it stands; fputs adds no line end
    // either, so the last literal has to keep its own.
    if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
        fputs(help_text, stdout);
        return true;
    }
    // Unlike the help, the version has no short form here: "-v" falls through to false.
    // TUMBLIX_VERSION fills a %s, so it has to be a C string and not a number; were it "1.0", the
    // line would read "tumblix 1.0".
    if (strcmp(argv[1], "--version") == 0) {
        printf("tumblix %s\n", TUMBLIX_VERSION);
        return true;
    }
    // One argument that is none of the three names ends here, a plain body image such as
    // "walk.png" as well as a misspelt option such as "--hepl". Nothing has been printed for it,
    // so telling the two apart, and any complaint, is left to the caller.
    return false;
}
