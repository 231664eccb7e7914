// Messages for --desktop: what the title shows, cut to fit, and for how long,
// across the 2^32 ms wrap of SDL's ticks too.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tumblix.h"

namespace {

// Drives the message code's global state with ticks made up by the tests, so no case has to wait.
// Text comes in by tell, by export_begun with file_saved or file_unsaved, by start_note and
// post_warnings, or straight through post_message; follow_messages(now) then shows what was
// gathered or takes down what has run out. title_message gives the cut text, window_message the
// whole and message_wait the time left. The desktop_run fixture switches desktop on and clears
// what an earlier test left.
const std::string warning = "seq/leg-2.png: 60 \u00d7 184, larger than the 128 \u00d7 128 window; only its middle shows";

// Characters, not bytes: "×" and "…" are one each.
size_t chars(const std::string &s)
{
    // Counts the bytes not of the form 10xxxxxx, so a character counts once, at its lead byte: "×"
    // is C3 97, and only C3 counts.
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// The limit is 48 characters with the ending " …" counted in: 49 x's without a space keep 46, and
// the warning stops after "larger" at 45, since "than" would make it 50.
TEST(message, CutToFitAtASpace)
{
    struct {
        std::string text, want;
    } cases[] = {
        {"saved 12 files", "saved 12 files"},
        {"", ""},
        {std::string(48, 'x'), std::string(48, 'x')},
        {std::string(49, 'x'), std::string(46, 'x') + " \u2026"},  // no space: cut between characters
        {"3 warnings: " + warning, "3 warnings: seq/leg-2.png: 60 \u00d7 184, larger \u2026"},
        {"Couldn't read out-placement.txt: line 3: \"arms\" wants one number",
         "Couldn't read out-placement.txt: line 3: \u2026"},
        {std::string(45, 'y') + " \u00d7\u00d7\u00d7\u00d7", std::string(45, 'y') + " \u2026"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string got = cut_message(c.text);
        EXPECT_EQ(got, c.want);
        EXPECT_LE(chars(got), 48u);
    }
}

struct desktop_run : ::testing::Test {
    void SetUp() override
    {
        desktop = true;
        // Takes up lines or results an earlier test left, so that the next call, at a far later
        // tick, can end them.
        follow_messages(0);
        follow_messages(0xFFFFFFF0u - 10000);  // whatever was on show has ended
    }
    void TearDown() override { desktop = false; }
};

TEST_F(desktop_run, AnExportSaysHowManyFilesOrItsFirstFailure)
{
    struct {
        const char *name;
        std::vector<std::pair<const char *, const char *>> files;  // name, cause; null cause: saved
        std::string want;
    } cases[] = {
        {"all written", {{"out07.bmp", nullptr}, {"out-sheet.png", nullptr}}, "  saved 2 files"},
        {"one", {{"out-placement.txt", nullptr}}, "  saved 1 file"},
        {"the first failure, with its cause",
         {{"out07.bmp", nullptr}, {"out-sheet.png", "no room on the disk"}, {"out-preview.gif", "permission denied"}},
         "  couldn't save out-sheet.png: no room on the disk"},
        {"a failure without a cause", {{"out-placement.txt", ""}}, "  couldn't save out-placement.txt"},
    };
    Uint32 now = 1000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        export_begun();
        // An empty cause is not null, so it goes to file_unsaved; the title then has no colon
        // after the file's name.
        for (const auto &[name, cause] : c.files)
            cause ? file_unsaved(name, cause) : file_saved();
        EXPECT_TRUE(follow_messages(now));
        EXPECT_EQ(title_message(), c.want);
        now += 10000;
    }
}

TEST_F(desktop_run, ToldLinesBecomeOneMessage)
{
    tell("Reloaded seq/leg-2.png\n%s\n", warning.c_str());
    EXPECT_EQ(told_lines(), (std::vector<std::string>{"Reloaded seq/leg-2.png", warning}));
    EXPECT_TRUE(follow_messages(500));
    // The lines are joined by "; " before the cut: up to "×" that makes 43 characters, 45 with the
    // ending, and "184," would make it 50.
    EXPECT_EQ(title_message(), "  Reloaded seq/leg-2.png; seq/leg-2.png: 60 \u00d7 \u2026");
    EXPECT_TRUE(told_lines().empty());
}

TEST_F(desktop_run, StartWarningsTheFirstAndHowMany)
{
    const std::string refused = "Couldn't read out-placement.txt: line 1: expected a number after \"arms\"";
    struct {
        std::string note, lines, want, whole;
    } cases[] = {
        {"", warning + "\nbody.png: 3 near-magenta pixels\nx: y\n", "  3 warnings: seq/leg-2.png: 60 \u00d7 184, larger \u2026",
         "3 warnings: " + warning},
        {"", "body.png: 3 near-magenta pixels\n", "  body.png: 3 near-magenta pixels", "body.png: 3 near-magenta pixels"},
        {"", "", "", ""},
        // A line the start noted comes first, the warnings after it.
        {refused, "", "  Couldn't read out-placement.txt: line 1: \u2026", refused},
        {refused, "body.png: 3 near-magenta pixels\n", "  Couldn't read out-placement.txt: line 1: \u2026",
         refused + "; body.png: 3 near-magenta pixels"},
    };
    // 4096 ms below 2^31, so the second case, 10000 ms on, is past the point where a signed tick
    // turns negative.
    Uint32 now = 0x7FFFF000u;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.note + c.lines);
        follow_messages(now);  // the last case's message has ended
        if (!c.note.empty())
            start_note(c.note);
        post_warnings(c.lines.c_str(), now);
        EXPECT_EQ(title_message(), c.want);
        EXPECT_EQ(window_message(), c.whole);
        now += 10000;
    }
}

// The message stays its time to the millisecond, then goes at the first look
// after, whenever it came up.
TEST_F(desktop_run, AMessageEndsOnTime)
{
    // From 0xFFFFF000, 4096 ms before the wrap, 3000 ms end short of it and 5000 ms end at tick
    // 904.
    for (Uint32 start : {Uint32(1000), Uint32(0x7FFFFF00u), Uint32(0xFFFFF000u)}) {
        SCOPED_TRACE(start);
        for (Uint32 lasting : {Uint32(3000), Uint32(5000)}) {
            post_message("saved 12 files", start, lasting);
            EXPECT_EQ(message_wait(start), lasting);
            EXPECT_FALSE(follow_messages(start + lasting - 1));
            EXPECT_EQ(message_wait(start + lasting - 1), 1u);
            EXPECT_EQ(title_message(), "  saved 12 files");
            // Asked late, the wait is 0 and not a difference wrapped round to a huge number; the
            // title stays until follow_messages looks.
            EXPECT_EQ(message_wait(start + lasting + 7), 0u);
            EXPECT_TRUE(follow_messages(start + lasting));
            EXPECT_EQ(title_message(), "");
            EXPECT_EQ(message_wait(start + lasting), never_due);
            EXPECT_FALSE(follow_messages(start + lasting + 1));
        }
    }
}

TEST(message, WithoutDesktopNothingShows)
{
    desktop = false;
    tell("Reloaded seq/leg-2.png\n");
    export_begun();
    file_saved();
    post_warnings("body.png: 3 near-magenta pixels\n", 0);
    EXPECT_FALSE(follow_messages(10));
    EXPECT_EQ(title_message(), "");
    EXPECT_EQ(message_wait(10), never_due);
    EXPECT_TRUE(told_lines().empty());
}

}  // namespace
