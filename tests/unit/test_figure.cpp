// Figure file: the shape a figure.txt gives, the words it is refused with,
// how a pattern names a frame's file, and a placement file read against a
// figure's own frames and parts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config.h"

namespace {

// Two tests read this text: one compares the shape it gives, the other installs that shape and
// reads placement files against it. Sway takes an x and a y for each frame, so 6 frames need the
// 12 numbers here, and the body line sits between the parts because its place sets the drawing
// order.
const char *hero = "# hero: a six-frame run, side view\n"
                   "frames 6\n"
                   "size 96 80\n"
                   "part cape   art/cape-%d.png\n"
                   "part legs   art/legs-%d.png\n"
                   "body\n"
                   "part arm-r  art/arm-%02d.png   # the near arm\n"
                   "part head   art/head-%d.png\n"
                   "sway  0 2  0 1  0 0  0 2  0 1  0 0\n";

// The shape as one line: "6 96x80 | cape art/cape-%d.png 3 | ... | sway 0,2 0,1 ...".
std::string summary(const figure_shape &s)
{
    std::string text = std::to_string(s.frames) + " " + std::to_string(s.w) + "x" + std::to_string(s.h);
    // Parts keep the order of the file, the body among them. The body has no pattern, so its entry
    // is just the name and the status, as in "body 5 body", where the last word is the tune.
    for (const part_shape &p : s.parts) {
        text += " | " + p.name + (p.pattern.empty() ? "" : " " + p.pattern) + " " + std::to_string(p.status);
        text += p.tune == tune_none ? "" : p.tune == tune_body ? " body" : p.tune == tune_face ? " face" : " arm";
    }
    // Loads holds indexes into parts, the body's left out because it has no pattern: the hero's
    // body is part 2, so its loads are 0 1 3 4.
    text += " | loads";
    for (int k : s.loads)
        text += " " + std::to_string(k);
    text += " | sway";
    // The count comes from swayx alone, so swayy must be at least as long. A file without a sway
    // line still gets a zero pair for each frame.
    for (size_t i = 0; i < s.swayx.size(); i++)
        text += " " + std::to_string(s.swayx[i]) + "," + std::to_string(s.swayy[i]);
    return text;
}

// The third field is whatever the test expects back: the summary of an accepted figure, the words
// of a refusal, or an empty string for a placement file that is accepted.
struct read_case {
    const char *name, *text, *shape;
};

TEST(figure, WhatAFileGives)
{
    // The inputs also pin down the lexing: spaces, tabs and a trailing CR separate words, a sign
    // may be a plus, and # starts a comment only at the start of a word, so take#%d.png keeps its
    // # while the one after the tab ends the line.
    const std::vector<read_case> cases = {
        {"the hero of six frames", hero,
         "6 96x80 | cape art/cape-%d.png 3 | legs art/legs-%d.png 2 | body 5 body | arm-r art/arm-%02d.png 3 arm"
         " | head art/head-%d.png 3 | loads 0 1 3 4 | sway 0,2 0,1 0,0 0,2 0,1 0,0"},
        {"a body alone, defaults for the rest, no sway", "body",
         "8 128x128 | body 5 body | loads | sway 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0"},
        {"the parts' own statuses and offsets by their names, CRLF, a % in the path",
         "\tframes 1 \r\n\r\nsize 16 1024\r\npart feet f%%/%03d.png\r\npart face a-%d\r\nbody\r\npart arm-l l%d\r\n"
         "sway -1024 +1024",
         "1 16x1024 | feet f%%/%03d.png 4 | face a-%d 3 face | body 5 body | arm-l l%d 3 arm | loads 0 1 3"
         " | sway -1024,1024"},
        {"a # inside a pattern", "frames 1\npart cape take#%d.png\t# the second take\nbody\n",
         "1 128x128 | cape take#%d.png 3 | body 5 body | loads 0 | sway 0,0"},
    };
    for (const read_case &c : cases) {
        SCOPED_TRACE(c.name);
        figure_shape s;
        char why[192] = "";
        // A refusal stops the test here, with its reason printed, as there would be no shape worth
        // comparing.
        ASSERT_EQ(read_shape(c.text, strlen(c.text), s, why, sizeof why), 0) << why;
        EXPECT_EQ(summary(s), c.shape);
    }
}

TEST(figure, RefusedByLine)
{
    const std::vector<read_case> cases = {
        {"frames beyond", "body\n\nframes 65\n", "line 3: frames 65 is out of 1 to 64"},
        {"no frames", "frames 0\nbody\n", "line 1: frames 0 is out of 1 to 64"},
        {"frames not a number", "frames six\nbody\n", "line 1: \"six\" is not a number"},
        {"frames without a number", "frames # six\nbody\n", "line 1: expected a number after \"frames\""},
        {"a # inside a word is part of it", "frames 6#7\nbody\n", "line 1: \"6#7\" is not a number"},
        {"frames twice", "frames 6\nbody\nframes 6\n", "line 3: a second \"frames\" line"},
        {"a word too many", "frames 6 7\nbody\n", "line 1: \"7\" too many after \"frames\""},
        {"a canvas too narrow", "size 15 80\nbody\n", "line 1: size 15 is out of 16 to 1024"},
        {"a canvas too tall", "size 96 1025\nbody\n", "line 1: size 1025 is out of 16 to 1024"},
        {"a huge number", "size 99999999999999999999 80\nbody\n",
         "line 1: size 99999999999999999999 is out of 16 to 1024"},
        {"a canvas without its height", "size 96\nbody\n", "line 1: expected a number after \"size 96\""},
        {"an unknown word", "body\nframe 6\n", "line 2: \"frame\" is none of frames, size, part, body, sway"},
        {"a part without a pattern", "part cape\nbody\n", "line 1: expected a name and a file pattern after \"part\""},
        {"a part named body", "part body b%d.png\nbody\n",
         "line 1: \"body\" is no part's name: the body has a line of its own"},
        {"a part named ms", "body\npart ms m%d.png\n",
         "line 2: \"ms\" is no part's name: the placement file gives durations by it"},
        {"a capital in a name", "part Cape c%d.png\nbody\n",
         "line 1: \"Cape\" is no part's name: 1 to 16 of a-z, 0-9 and -"},
        {"a name too long", "part abcdefghijklmnopq c%d.png\nbody\n",
         "line 1: \"abcdefghijklmnopq\" is no part's name: 1 to 16 of a-z, 0-9 and -"},
        {"a part twice", "part cape c%d.png\nbody\npart cape d%d.png\n", "line 3: a second part \"cape\""},
        {"a pattern without a number", "part cape cape.png\nbody\n",
         "line 1: no %d in the pattern for the frame's number"},
        {"a pattern with two", "part cape c%d-%d.png\nbody\n", "line 1: more than one %d in the pattern"},
        {"a pattern with a string", "part cape c%s%d.png\nbody\n",
         "line 1: a % in the pattern that is not %d, %0Nd or %%"},
        {"a pattern with a width without its 0", "part cape c%2d.png\nbody\n",
         "line 1: a % in the pattern that is not %d, %0Nd or %%"},
        {"a pattern ending in %", "part cape c%d%\nbody\n", "line 1: a % in the pattern that is not %d, %0Nd or %%"},
        {"a pattern from the root", "part cape /tmp/c%d.png\nbody\n",
         "line 1: \"/tmp/c%d.png\" is no pattern: it starts with /, and a pattern is a path from the figure's "
         "folder"},
        {"a pattern with a control character", "body\npart cape c\x01%d.png\n",
         "line 2: a control character in the pattern"},
        {"a body twice", "body\nbody\n", "line 2: a second \"body\" line"},
        {"no body", "frames 6\npart cape c%d.png\n", "no \"body\" line: where the body is drawn among the parts"},
        {"sway short of the frames given after it", "sway 1 2 3 4\nbody\nframes 3\n",
         "line 1: sway has 4 numbers; frames 3 needs 6, x and y a frame"},
        {"sway odd", "frames 1\nsway 1 2 3\nbody\n", "line 2: sway has 3 numbers; frames 1 needs 2, x and y a frame"},
        {"sway beyond", "frames 1\nbody\nsway 1 -1025\n", "line 3: sway -1025 is out of -1024 to 1024"},
    };
    for (const read_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The shape and the buffer are new for each case, so words left by an earlier refusal
        // cannot satisfy a later one. The match is on the whole message, which therefore has to
        // fit the 192 bytes with its terminator.
        figure_shape s;
        char why[192] = "";
        EXPECT_EQ(read_shape(c.text, strlen(c.text), s, why, sizeof why), -1);
        EXPECT_STREQ(why, c.shape);
    }
}

TEST(figure, ThirtyOnePartsAndTheBodyAtMost)
{
    std::string text = "body\n";
    for (int k = 0; k < parts_max; k++)
        text += "part p" + std::to_string(k) + " p" + std::to_string(k) + "-%d.png\n";
    figure_shape s;
    char why[192] = "";
    EXPECT_EQ(read_shape(text.data(), text.size(), s, why, sizeof why), -1);
    EXPECT_STREQ(why, "line 33: more than 31 parts");
}

TEST(figure, AFramesFileAsPrintfWouldNameIt)
{
    struct path_case {
        const char *pattern;
        int frame;
        const char *path;
    };
    // The width is a minimum, not a limit: %01d still gives 12 in full, while %03d pads 7 to 007.
    // Each %% becomes a single %, before the number or after it.
    const std::vector<path_case> cases = {
        {"seq/grenade2-%03d.png", 7, "seq/grenade2-007.png"},
        {"seq/leg-%01d.png", 12, "seq/leg-12.png"},
        {"art/arm-%02d.png", 5, "art/arm-05.png"},
        {"100%%/%d%%.png", 63, "100%/63%.png"},
        {"%09d", 42, "000000042"},
    };
    for (const path_case &c : cases)
        EXPECT_EQ(frame_path(c.pattern, c.frame), c.path) << c.pattern;
}

// A placement file read for the hero: frames 0 to 5, its own parts.
TEST(figure, APlacementFileOfTheFiguresOwnFramesAndParts)
{
    figure_shape s;
    char why[192] = "";
    ASSERT_EQ(read_shape(hero, strlen(hero), s, why, sizeof why), 0);
    // Placement files are read against the installed shape, so this has to come before
    // read_placement: the frame range 0 to 5 and the part names in the messages come from it.
    set_shape(s);
    const std::vector<read_case> cases = {
        {"the last frame and the figure's parts", "body 0 0\nframe 5  cape 1 2  head -1 0\n", ""},
        {"a frame past the last", "body 0 0\nframe 6  cape 1 2\n", "line 2: expected a frame number 0 to 5 after \"frame\""},
        {"a part the figure has not", "body 0 0\nframe 1  face 1 2\n",
         "line 2: \"face\" is none of the parts cape, legs, body, arm-r, head"},
    };
    for (const read_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is shared by the cases here, so it is emptied before each one; an accepted
        // file is expected to leave it empty.
        why[0] = '\0';
        EXPECT_EQ(read_placement(c.text, strlen(c.text), why, sizeof why), *c.shape ? -1 : 0);
        EXPECT_STREQ(why, c.shape);
    }
    // This runs after all three cases, so it also shows that the two refused files left the first
    // one's placement as it was.
    EXPECT_EQ(placement_lines(), "body +0 +0  arms +0  face +0  w +0\nframe 5  cape +1 +2  head -1 +0\n");
    // Shape and shifts are global, so both go back to their defaults for the tests that follow.
    set_shape(default_shape());
    shifts = {};
}

// The largest figure's largest placement, written into a text of all but
// 64 KiB of comments with line endings of two bytes, makes a file small
// enough to be read, which reads again as itself.
TEST(figure, TheLargestPlacementOfTheLargestFigureReadsAgain)
{
    std::string file = "frames 64\nbody\n";
    // Starting from 1 leaves room for the body, which fills the last of the parts_max places. The
    // names are as long as a name may be: 14 characters and two digits make 16, which is why
    // numbers below 10 get a leading 0.
    for (int k = 1; k < parts_max; k++)
        file += "part long-part-name" + std::string(k < 10 ? "0" : "") + std::to_string(k) + " p" + std::to_string(k)
                + "-%d.png\n";
    figure_shape s;
    char why[192] = "";
    ASSERT_EQ(read_shape(file.data(), file.size(), s, why, sizeof why), 0) << why;
    // Without a full figure the size check below would measure something smaller than the worst
    // case.
    ASSERT_EQ(s.parts.size(), size_t(parts_max));
    set_shape(s);
    // Each frame gets a duration other than the usual 100 and each part a shift, so that none can
    // be left out as a default. A shift of -1000000 takes eight characters in each direction.
    for (int f = 0; f < frames_max; f++) {
        durations[size_t(f)] = 2000;
        for (int k = 0; k < parts_max; k++)
            shifts[size_t(f)][size_t(k)] = {-1000000, -1000000};
    }
    for (int *offset : tuneoffsets)
        *offset = -1000000;
    // Taken while the large values are still set, as the text that the second reading has to
    // reproduce.
    const std::string lines = placement_lines();
    const std::string head = "w 0\r\n";
    // The comment line is sized so that the text is exactly placement_max_size bytes: the run of
    // #, one byte for its newline, and the 5 bytes of head. Rewriting then has only placement_room
    // to grow into.
    const std::string text = std::string(size_t(placement_max_size) - head.size() - 1, '#') + "\n" + head;
    const std::string got = placement_rewritten(text.data(), text.size());
    EXPECT_LE(got.size(), size_t(placement_max_size + placement_room));  // the file reads, not refused unread
    // The values are cleared before the file is read back; otherwise the comparison would pass on
    // what was still in memory, even if the reading had set nothing.
    shifts = {};
    durations.fill(100);
    for (int *offset : tuneoffsets)
        *offset = 0;
    EXPECT_EQ(read_placement(got.data(), got.size(), why, sizeof why), 0) << why;
    EXPECT_EQ(placement_lines(), lines);
    // The same globals are cleared once more, now for later tests, and the default figure is put
    // back.
    shifts = {};
    durations.fill(100);
    for (int *offset : tuneoffsets)
        *offset = 0;
    set_shape(default_shape());
}

}  // namespace
