// Placement file: what is written for an offsets and shifts, what reads and
// what is refused with which words, and when a change is due to be saved.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config.h"

namespace {

// Checks the placement's text form against the globals it stands for: the five offsets, shifts and
// durations. place sets those globals from a short list of moved entries, placement_lines writes
// them out, read_text reads a text back into them, and placement_rewritten fits them into a text
// that exists already. Most checks go round that circle, with other values put in before the
// reading so that nothing left over can pass for a result. The tests that set the globals zero
// them again at their end. The last test is apart: it follows the wait between a change and its
// save, with ticks of its own.
struct moved {
    int frame, part, dx, dy;
};
// A part's index counts from 0, so -1 can't be mistaken for one. {3, ms, 150, 0} sets durations[3]
// to 150, and the last number goes unread.
constexpr int ms = -1;  // as a moved's part: dx is the frame's duration

// Sets the offsets, the shifts and the durations, every shift not named zero
// and every duration not named 100 ms.
void place(const std::array<int, 5> &v, const std::vector<moved> &moves)
{
    // The order is that of the written line: {2, -1, -3, 1, -2} comes out as "body +2 -1  arms -3
    // face +1  w -2".
    bgoffx = v[0], bgoffy = v[1], armoffy = v[2], faceoffy = v[3], armw = v[4];
    // Clearing all frames first keeps a case from inheriting the shifts of the one before; without
    // it the expected texts would depend on the order of the cases.
    for (auto &frame : shifts)
        for (shift &s : frame)
            s = {0, 0};
    durations.fill(100);
    // The entries may come in any order, and a later one for the same frame and part replaces the
    // earlier. Frame and part are used as indices unchecked, so an entry must name a frame and a
    // part that exist.
    for (const moved &m : moves)
        if (m.part == ms)
            durations[size_t(m.frame)] = m.dx;
        else
            shifts[size_t(m.frame)][size_t(m.part)] = {m.dx, m.dy};
}

// Gives the outcome as a word, so a failed check prints "refused" and not a bare number. A text
// that reads replaces the globals; one that is refused leaves them as they were, and the reason
// goes to why if the caller passed one. The length comes from strlen, so a text can't hold a zero
// byte.
std::string read_text(const char *text, std::string *why = nullptr)
{
    // Starts as an empty string, so why is still a proper, empty text if the reader writes no
    // reason.
    char buf[256] = "";
    const int rc = read_placement(text, strlen(text), buf, sizeof buf);
    if (why)
        *why = buf;
    return rc == 0 ? "read" : "refused";
}

// Pins the written form to the byte: two spaces between fields, a sign on offsets and shifts but
// none on ms, and a frame line only where a shift is not zero or a duration is not 100. Whatever
// the order of the moves, frames go upward and parts follow the drawing order, with ms ahead of
// them.
TEST(placement, WritesTheOffsetsThenEachShiftedFrame)
{
    struct {
        const char *name;
        std::array<int, 5> v;
        std::vector<moved> moves;
        const char *want;
    } cases[] = {
        {"zero: the one line of old", {}, {}, "body +0 +0  arms +0  face +0  w +0\n"},
        {"offsets only", {2, -1, -3, 1, -2}, {}, "body +2 -1  arms -3  face +1  w -2\n"},
        {"one part in one frame", {}, {{3, part_armr, -1, 2}},
         "body +0 +0  arms +0  face +0  w +0\nframe 3  arm-r -1 +2\n"},
        {"parts in drawing order, frames ascending, whatever order they were set in",
         {0, 0, 0, 0, 1},
         {{5, part_feet, 0, 1}, {3, part_face, 0, -1}, {3, part_armr, -1, 2}, {0, part_legs, 7, 0},
          {5, part_arml, 1000000, -1000000}},
         "body +0 +0  arms +0  face +0  w +1\nframe 0  legs +7 +0\nframe 3  arm-r -1 +2  face +0 -1\n"
         "frame 5  arm-l +1000000 -1000000  feet +0 +1\n"},
        {"every part of frame 7", {},
         {{7, part_legs, 1, 1}, {7, part_arml, 2, 2}, {7, part_armr, 3, 3}, {7, part_body, 4, 4},
          {7, part_face, 5, 5}, {7, part_feet, 6, 6}},
         "body +0 +0  arms +0  face +0  w +0\n"
         "frame 7  legs +1 +1  arm-l +2 +2  arm-r +3 +3  body +4 +4  face +5 +5  feet +6 +6\n"},
        {"a duration before the shifts", {}, {{3, part_armr, -1, 2}, {3, ms, 150, 0}},
         "body +0 +0  arms +0  face +0  w +0\nframe 3  ms 150  arm-r -1 +2\n"},
        {"a duration alone", {}, {{6, ms, 40, 0}}, "body +0 +0  arms +0  face +0  w +0\nframe 6  ms 40\n"},
        {"100 ms is no line of its own", {}, {{2, ms, 100, 0}}, "body +0 +0  arms +0  face +0  w +0\n"},
        {"the shortest and the longest", {}, {{0, ms, 20, 0}, {7, ms, 2000, 0}, {7, part_feet, 0, 1}},
         "body +0 +0  arms +0  face +0  w +0\nframe 0  ms 20\nframe 7  ms 2000  feet +0 +1\n"},
    };
    // Each case is written, then read back over other values. Frame 1 is given a shift of 9 9 and
    // 990 ms in between; as the expected texts have no line for frame 1, the reading must also put
    // unnamed frames back to zero and 100 ms, or the second comparison fails.
    for (const auto &c : cases) {
        place(c.v, c.moves);
        EXPECT_EQ(placement_lines(), c.want) << c.name;
        // and it reads back as itself
        place({9, 9, 9, 9, 9}, {{1, part_body, 9, 9}, {1, ms, 990, 0}});
        EXPECT_EQ(read_text(c.want), "read") << c.name;
        EXPECT_EQ(placement_lines(), c.want) << c.name;
    }
    // The globals outlive the test, so they go back to zero offsets, no shifts and 100 ms for
    // whatever runs next.
    place({}, {});
}

// A reading is judged by how it is written back, which brings loose input to one form. "frame 5
// legs 1 1 ms +040 feet 0 1" becomes "frame 5  ms 40  legs +1 +1  feet +0 +1": the sign and the
// leading zero are accepted, 040 is decimal, and ms moves to the front. "body -0 +0" is a zero
// shift and vanishes.
TEST(placement, ReadsHandWrittenFiles)
{
    struct {
        const char *name;
        const char *text;
        const char *want;  // as it is written back
    } cases[] = {
        {"the old one-line form", "body +2 -1  arms -3  face +1  w -2\n",
         "body +2 -1  arms -3  face +1  w -2\n"},
        {"fields left out are zero", "body 2 -1\n", "body +2 -1  arms +0  face +0  w +0\n"},
        {"fields in any order", "w 3 face -1  body 0 4", "body +0 +4  arms +0  face -1  w +3\n"},
        {"comments, blanks, tabs and CRLF anywhere",
         "# mine\r\n\r\n\tarms 5\r\n# frame 2 legs 1 1\r\n  frame 2\tlegs -1 +1 \r\n\r\n",
         "body +0 +0  arms +5  face +0  w +0\nframe 2  legs -1 +1\n"},
        {"frames in any order, zero shifts left out",
         "face 1\nframe 6  feet 0 2\nframe 1  body -0 +0  face 3 0\nframe 4\n",
         "body +0 +0  arms +0  face +1  w +0\nframe 1  face +3 +0\nframe 6  feet +0 +2\n"},
        {"parts in any order", "w 0\nframe 0  feet 1 1  legs 2 2\n",
         "body +0 +0  arms +0  face +0  w +0\nframe 0  legs +2 +2  feet +1 +1\n"},
        {"the limits", "body -1000000 1000000\nframe 7  arm-l 1000000 -1000000\n",
         "body -1000000 +1000000  arms +0  face +0  w +0\nframe 7  arm-l +1000000 -1000000\n"},
        {"ms anywhere among the parts, 100 left out",
         "w 0\nframe 3  arm-r -1 2  ms 150\nframe 5 legs 1 1 ms +040 feet 0 1\nframe 6 ms 100\n",
         "body +0 +0  arms +0  face +0  w +0\nframe 3  ms 150  arm-r -1 +2\nframe 5  ms 40  legs +1 +1  feet +0 +1\n"},
        {"ms at its limits", "w 0\nframe 0 ms 20\nframe 7 ms 2000\n",
         "body +0 +0  arms +0  face +0  w +0\nframe 0  ms 20\nframe 7  ms 2000\n"},
        {"a comment after a blank ends any line", "body 1 2 # hero\nframe 0  ms 120   # contact\nframe 1\t#x\n",
         "body +1 +2  arms +0  face +0  w +0\nframe 0  ms 120\n"},
        {"a byte-order mark", "\xEF\xBB\xBF" "# mine\r\nbody 1 2\r\n", "body +1 +2  arms +0  face +0  w +0\n"},
    };
    for (const auto &c : cases) {
        // Values unlike the defaults go in first, so a field the text leaves out must really be
        // set: after "body 2 -1" the arms have to read +0, not the +9 placed here.
        place({9, 9, 9, 9, 9}, {{1, part_body, 9, 9}, {1, ms, 990, 0}});
        std::string why;
        EXPECT_EQ(read_text(c.text, &why), "read") << c.name << ": " << why;
        EXPECT_EQ(placement_lines(), c.want) << c.name;
    }
    place({}, {});
}

// Saving into a hand-written file keeps the artist's text: comments and
// blank lines where they stand, the placement's lines rewritten in place.
TEST(placement, RewritesAHandWrittenFileInPlace)
{
    // Spaced unlike the written form on purpose, with a leading indent, single spaces and a tab,
    // so a line that was rewritten can be told from one left alone. Frames 2 and 5 each have a
    // comment right above, and there is room for new frames before, between and after them.
    const char *hero = "# hero, by hand\n\n  body 1 2   arms 3\n# the arm swings\nframe 2 arm-r 1 1\n\n"
                       "# the step\nframe 5\tfeet 0 1\n# end\n";
    // A comment directly above a frame line belongs to it, so a new lower frame goes above both:
    // in hero, frame 3 lands before "# the step", which is frame 5's. A blank line breaks that
    // tie, as in the last case, where frame 1 goes below "# a" and its blank line. With no higher
    // frame in the text the new line follows the last frame line, so frame 7 stands before "#
    // end". A frame line with nothing left to say is dropped, unless a comment ends it: then
    // "frame 3  # slow" stays.
    struct {
        const char *name;
        const char *text;
        // What the globals hold at the save. It need not agree with the text: the numbers in the
        // text give way to these.
        std::array<int, 5> v;
        std::vector<moved> moves;
        // Compared whole, so line endings, odd blanks and a byte-order mark in the untouched lines
        // count as well.
        const char *want;
    } cases[] = {
        {"comments before, between and after, blank lines", hero, {0, 2, 3, 0, 0},
         {{2, part_armr, 2, 1}, {5, part_feet, 0, 2}},
         "# hero, by hand\n\nbody +0 +2  arms +3  face +0  w +0\n# the arm swings\nframe 2  arm-r +2 +1\n\n"
         "# the step\nframe 5  feet +0 +2\n# end\n"},
        {"a frame no longer shifted loses its line, not its comment", hero, {1, 2, 3, 0, 0},
         {{5, part_feet, 0, 1}},
         "# hero, by hand\n\nbody +1 +2  arms +3  face +0  w +0\n# the arm swings\n\n"
         "# the step\nframe 5  feet +0 +1\n# end\n"},
        {"new frames in order: above a higher frame's line and its comments, else after the last", hero,
         {1, 2, 3, 0, 0},
         {{7, part_legs, 1, 0}, {2, part_armr, 1, 1}, {0, part_face, 0, -1}, {3, part_face, 0, 1},
          {5, part_feet, 0, 1}},
         "# hero, by hand\n\nbody +1 +2  arms +3  face +0  w +0\nframe 0  face +0 -1\n# the arm swings\n"
         "frame 2  arm-r +1 +1\n\nframe 3  face +0 +1\n# the step\nframe 5  feet +0 +1\nframe 7  legs +1 +0\n"
         "# end\n"},
        {"a new frame where the only frame line went", "body 0 0\n# three\nframe 3 legs 1 1\n# end\n",
         {}, {{4, part_legs, 1, 1}},
         "body +0 +0  arms +0  face +0  w +0\n# three\nframe 4  legs +1 +1\n# end\n"},
        {"no frame lines: a new one after the offsets' line", "# mine\nw 1\n# later\n", {0, 0, 0, 0, 1},
         {{3, part_body, 0, 1}},
         "# mine\nbody +0 +0  arms +0  face +0  w +1\nframe 3  body +0 +1\n# later\n"},
        {"frames kept in the order written", "w 0\nframe 6 feet 0 2\nframe 1 face 3 0\n", {},
         {{1, part_face, 3, 1}, {6, part_feet, 0, 3}},
         "body +0 +0  arms +0  face +0  w +0\nframe 6  feet +0 +3\nframe 1  face +3 +1\n"},
        {"a frame line of nothing goes", "body 0 0\nframe 4\n# after\n", {}, {},
         "body +0 +0  arms +0  face +0  w +0\n# after\n"},
        {"CRLF kept, and given to a new line", "# mine\r\n\r\nbody 1 2\r\n# x\r\n", {1, 2, 0, 0, 0},
         {{1, part_legs, -1, 0}},
         "# mine\r\n\r\nbody +1 +2  arms +0  face +0  w +0\r\nframe 1  legs -1 +0\r\n# x\r\n"},
        {"comments and blank lines byte for byte", "   # indented\t\n \t \n#\n\vbody 1 2 \n\t# tab\n",
         {1, 2, 0, 0, 0}, {},
         "   # indented\t\n \t \n#\nbody +1 +2  arms +0  face +0  w +0\n\t# tab\n"},
        {"no ending on the last line: kept", "# mine\nbody 1 2", {1, 2, 0, 0, 0}, {},
         "# mine\nbody +1 +2  arms +0  face +0  w +0"},
        {"no ending on the last line: a new line after it", "# mine\nbody 1 2", {1, 2, 0, 0, 0},
         {{0, part_feet, 1, 1}}, "# mine\nbody +1 +2  arms +0  face +0  w +0\nframe 0  feet +1 +1\n"},
        {"a last frame line without an ending gone, a new one", "body 0 0\nframe 3 legs 1 1", {},
         {{5, part_legs, 2, 2}}, "body +0 +0  arms +0  face +0  w +0\nframe 5  legs +2 +2\n"},
        {"a text that does not read: the placement's lines alone", "# mine\nbody 1 2  fcae 3\n",
         {1, 2, 0, 0, 0}, {{0, part_feet, 1, 1}},
         "body +1 +2  arms +0  face +0  w +0\nframe 0  feet +1 +1\n"},
        {"no text", "", {}, {}, "body +0 +0  arms +0  face +0  w +0\n"},
        {"durations rewritten in place, first on their lines, a line for a duration alone", hero,
         {1, 2, 3, 0, 0}, {{2, part_armr, 1, 1}, {2, ms, 150, 0}, {5, ms, 40, 0}, {6, ms, 20, 0}},
         "# hero, by hand\n\nbody +1 +2  arms +3  face +0  w +0\n# the arm swings\nframe 2  ms 150  arm-r +1 +1\n\n"
         "# the step\nframe 5  ms 40\nframe 6  ms 20\n# end\n"},
        {"a duration back at 100 ms leaves its line", "body 0 0\n# slow\nframe 3 ms 400\n# end\n", {}, {},
         "body +0 +0  arms +0  face +0  w +0\n# slow\n# end\n"},
        {"comments at the ends of lines stay there, as they stand",
         "body 1 2\t# hero\nframe 0  ms 120   # contact\r\nframe 2 legs 1 1 #\n", {1, 2, 0, 0, 0},
         {{0, ms, 150, 0}, {0, part_legs, 1, 0}, {2, part_legs, 1, 1}},
         "body +1 +2  arms +0  face +0  w +0\t# hero\nframe 0  ms 150  legs +1 +0   # contact\r\n"
         "frame 2  legs +1 +1 #\n"},
        {"a frame line no longer needed stays for its comment", "body 0 0\nframe 3 ms 400  # slow\n", {}, {},
         "body +0 +0  arms +0  face +0  w +0\nframe 3  # slow\n"},
        {"a byte-order mark kept", "\xEF\xBB\xBF" "body 1 2\n", {1, 2, 0, 0, 0}, {{4, part_face, 0, 1}},
         "\xEF\xBB\xBF" "body +1 +2  arms +0  face +0  w +0\nframe 4  face +0 +1\n"},
        {"a frame below all others, after them", "body 0 0\nframe 6 ms 40\n# the end\n", {},
         {{6, ms, 40, 0}, {7, ms, 30, 0}},
         "body +0 +0  arms +0  face +0  w +0\nframe 6  ms 40\nframe 7  ms 30\n# the end\n"},
        {"a blank line parts a comment from the frame line below", "body 0 0\n# a\n\nframe 6 ms 40\n", {},
         {{6, ms, 40, 0}, {1, ms, 30, 0}},
         "body +0 +0  arms +0  face +0  w +0\n# a\n\nframe 1  ms 30\nframe 6  ms 40\n"},
    };
    for (const auto &c : cases) {
        place(c.v, c.moves);
        // Kept now because the globals are overwritten below, before the reading is compared with
        // it.
        const std::string lines = placement_lines();
        const std::string got = placement_rewritten(c.text, strlen(c.text));
        EXPECT_EQ(got, c.want) << c.name;
        // it reads as the placement, and rewriting it again changes nothing
        place({9, 9, 9, 9, 9}, {{1, part_body, 9, 9}});
        std::string why;
        // This reading also brings the globals back from the filler values; the two checks after
        // it depend on that.
        EXPECT_EQ(read_text(got.c_str(), &why), "read") << c.name << ": " << why;
        EXPECT_EQ(placement_lines(), lines) << c.name;
        // Rewriting a text with the placement it already holds must give the same bytes, or each
        // save would shift comments or add lines a little further.
        EXPECT_EQ(placement_rewritten(got.data(), got.size()), got) << c.name;
    }
    place({}, {});
}

TEST(placement, RefusesAFileSayingWhichLineAndWhatIsWrong)
{
    // The names stand in the drawing order, the same as in a written frame line.
    const char *parts = "the parts legs, arm-l, arm-r, body, face, feet";
    // The comment line is 65536 bytes with its ending and the blank line adds one: 65537, one over
    // 64 KiB, so the text is refused although its last line alone would read. The string must live
    // as long as cases, which keeps only a pointer into it.
    const std::string long_comment = std::string(65535, '#') + "\n\nbody 0 0\n";
    struct {
        const char *name;
        const char *text;
        std::string why;
    } cases[] = {
        {"empty", "", "no placement in it"},
        {"comments only", "# nothing\n\n", "no placement in it"},
        {"a frame line before the first line", "# mine\nframe 1  legs 1 1\nbody 0 0\n",
         "line 2: a frame line before the line of body, arms, face and w"},
        {"no number after frame", "body 0 0\nframe\n",
         "line 2: expected a frame number 0 to 7 after \"frame\""},
        {"frame 8", "body 0 0\nframe 8  legs 1 1\n",
         "line 2: expected a frame number 0 to 7 after \"frame\""},
        {"frame -1", "body 0 0\nframe -1  legs 1 1\n",
         "line 2: expected a frame number 0 to 7 after \"frame\""},
        {"a word for the frame", "body 0 0\nframe three\n",
         "line 2: expected a frame number 0 to 7 after \"frame\""},
        {"a second line for a frame", "body 0 0\nframe 3  legs 1 1\n\nframe 3  feet 1 1\n",
         "line 4: a second line for frame 3"},
        {"a word that is no part", "body 0 0\nframe 3  hand 1 1\n",
         "line 2: \"hand\" is none of " + std::string(parts)},
        {"a part misspelt after a good one", "body 0 0\nframe 3  legs 1 1  arm_l 1 1\n",
         "line 2: \"arm_l\" is none of " + std::string(parts)},
        {"a part twice in one line", "body 0 0\nframe 3  face 1 1  legs 0 1  face 0 2\n",
         "line 2: \"face\" twice in one line"},
        {"a missing number", "body 0 0\nframe 3  face 1\n", "line 2: \"face\" has one number: a shift takes two, x and y"},
        {"a word for a number", "body 0 0\nframe 3  face 1 up\n",
         "line 2: \"face\" has one number: a shift takes two, x and y"},
        {"a part for a number", "body 0 0\nframe 3  face 1  legs 1 1\n",
         "line 2: \"face\" has one number: a shift takes two, x and y"},
        {"an extra number", "body 0 0\nframe 3  face 1 2 3\n",
         "line 2: a number too many after \"face\""},
        {"an extra number after the frame's", "body 0 0\nframe 3 4  face 1 2\n",
         "line 2: a number too many after \"frame\""},
        {"a shift beyond the limit", "body 0 0\nframe 3  face 1000001 0\n",
         "line 2: a value beyond 1000000 either way"},
        {"a shift far beyond the limit", "body 0 0\nframe 3  face 0 -99999999999999999999999\n",
         "line 2: a value beyond 1000000 either way"},
        {"a field twice", "body 1 2  w 1  body 3 4\n", "line 1: \"body\" twice"},
        {"a field misspelt", "body 1 2  fcae 4\n", "line 1: \"fcae\" is none of body, arms, face, w"},
        {"a field's number missing", "body 1  arms 2\n", "line 1: expected a number after \"body\""},
        {"an extra number in the first line", "body 1 2 3  arms 4\n",
         "line 1: a number too many after \"body\""},
        {"an offset beyond the limit", "arms 1000001\n", "line 1: a value beyond 1000000 either way"},
        {"binary", "\x01\xff\xfe\x89PNG\n", "line 1: a word is none of body, arms, face, w"},
        {"a second first line", "body 1 2\nframe 0  legs 1 1\nw 3\n", "line 3: a second placement"},
        {"something else after the first line", "body 1 2\nhello\n",
         "line 2: expected \"frame\" or a comment"},
        {"ms too short", "body 0 0\nframe 3  ms 5\n", "line 2: ms 5 is out of 20 to 2000"},
        {"ms just too short", "body 0 0\nframe 3  ms 19  legs 1 1\n", "line 2: ms 19 is out of 20 to 2000"},
        {"ms too long", "body 0 0\nframe 3  legs 1 1  ms 2001\n", "line 2: ms 2001 is out of 20 to 2000"},
        {"ms below zero", "body 0 0\nframe 3  ms -100\n", "line 2: ms -100 is out of 20 to 2000"},
        {"ms far too long", "body 0 0\nframe 3  ms 99999999999999999999999\n",
         "line 2: ms 999999999999... is out of 20 to 2000"},
        {"ms without its number", "body 0 0\nframe 3  ms\n", "line 2: expected a number after \"ms\""},
        {"ms with a fraction", "body 0 0\nframe 3  ms 150.5\n", "line 2: expected a number after \"ms\""},
        {"ms with a unit", "body 0 0\nframe 3  ms 150ms\n", "line 2: expected a number after \"ms\""},
        {"ms with two numbers", "body 0 0\nframe 3  ms 150 50\n", "line 2: a number too many after \"ms\""},
        {"ms twice", "body 0 0\nframe 3  ms 150  legs 1 1  ms 150\n", "line 2: \"ms\" twice in one line"},
        {"a # within a word begins no comment", "body 1 2#x\n", "line 1: expected a number after \"body\""},
        {"a comment line's # after the words", "body 0 0\nframe 3 legs 1 1\nhello # there\n",
         "line 3: expected \"frame\" or a comment"},
        {"a byte-order mark within", "body 0 0\n\xEF\xBB\xBF" "frame 3\n", "line 2: expected \"frame\" or a comment"},
        {"more than 64 KiB of comments", long_comment.c_str(), "larger than 64 KiB"},
    };
    // Nothing here is at its default, so a half-done reading would show. In "body 0 0" followed by
    // a bad frame line, the first line is good by itself; had it been applied before the error was
    // found, body would no longer be +1 +2.
    place({1, 2, 3, 4, 5}, {{6, part_face, -7, 8}, {2, ms, 70, 0}});
    // Taken once and never placed again between cases, so the whole row of refusals has to leave
    // the globals alone.
    const std::string before = placement_lines();
    for (const auto &c : cases) {
        std::string why;
        EXPECT_EQ(read_text(c.text, &why), "refused") << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_EQ(placement_lines(), before) << c.name;
    }
    place({}, {});
}

// Whatever a save writes into a text that reads, reads again: a text of all
// but 64 KiB of comments in short forms, written into with the largest
// placement in every frame and line endings of two bytes.
TEST(placement, WhatASaveWritesReadsAgain)
{
    // The shortest first line, which grows the most when rewritten. Its CRLF is what gives the new
    // frame lines endings of two bytes.
    const std::string head = "w 0\r\n";
    // The 1 is for the comment's own line ending, so the text comes to exactly placement_max_size
    // bytes.
    const std::string text = std::string(size_t(placement_max_size) - head.size() - 1, '#') + "\n" + head;
    std::vector<moved> moves;
    // Frames and parts are counted from shape(), so the worst case grows with them if either
    // changes.
    for (int f = 0; f < shape().frames; f++) {
        // 2000 is the upper limit of ms and has the most digits one can have; -1000000 is likewise
        // as long as a shift gets.
        moves.push_back({f, ms, 2000, 0});
        for (int k = 0; k < int(shape().parts.size()); k++)
            moves.push_back({f, k, -1000000, -1000000});
    }
    place({-1000000, -1000000, -1000000, -1000000, -1000000}, moves);
    const std::string lines = placement_lines();
    const std::string got = placement_rewritten(text.data(), text.size());
    // The text was at placement_max_size before the save, so the written one is beyond it;
    // placement_room is how much it may grow. If a field is added to the format, this shows
    // whether the room still suffices.
    EXPECT_LE(got.size(), size_t(placement_max_size + placement_room));
    // Zeroed so that the large values compared below can only have come from the reading.
    place({}, {});
    std::string why;
    EXPECT_EQ(read_text(got.c_str(), &why), "read") << why;
    EXPECT_EQ(placement_lines(), lines);
    place({}, {});
}

// The saver waits placement_quiet ms after the last change, across the
// clock's wrap at 2^32 ms too.
TEST(placement, AChangeIsDueAfterAQuietSpell)
{
    // The wait is 500 ms from the last change: changed at 1000, asked at 1200, 300 are left; with
    // changes at 1000, 1300 and 1400 only the last counts, so at 1500 there are 400. Across the
    // wrap, 0xffffff00 plus 500 is due at tick 0xf4, and 0x10 is 228 ms before that. Once the time
    // has passed the answer stays 0 and doesn't wrap to a large number.
    struct {
        const char *name;
        std::vector<Uint32> changes;
        Uint32 now;
        Uint32 want;
    } cases[] = {
        {"no change: never", {}, 1000, never_due},
        {"at the change", {1000}, 1000, 500},
        {"a while after", {1000}, 1200, 300},
        {"1 ms before", {1000}, 1499, 1},
        {"on time", {1000}, 1500, 0},
        {"late", {1000}, 9000, 0},
        {"each change starts the wait afresh", {1000, 1300, 1400}, 1500, 400},
        {"across the wrap", {0xffffff00u}, 0x10, 0xf4 - 0x10},
        {"late across the wrap", {0xffffff00u}, 0x1000, 0},
    };
    for (const auto &c : cases) {
        // Ticks are given in the order they happened, since each call starts the wait again.
        for (Uint32 t : c.changes)
            placement_changed(t);
        EXPECT_EQ(placement_wait(c.now), c.want) << c.name;
        // with nothing changed there is nothing to write: this only ends the wait
        autosave_placement(c.now + 1000);
        // The next case needs to begin with no change pending, or its wait would be counted from
        // this one's. The first case relies on the same: it expects never_due without having made
        // a change.
        EXPECT_EQ(placement_wait(c.now), never_due) << c.name;
    }
}

}  // namespace
