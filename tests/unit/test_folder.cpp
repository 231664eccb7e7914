// The figure's own folder: when the run moves to the body image's folder, and
// when it stays where it was started.
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "support.h"

namespace {

// What a scratch folder holds: "d" a folder, "f" a file.
struct entry {
    const char *path;
    char kind;
};

struct folder_case {
    const char *name;
    std::vector<entry> tree;
    const char *body;
    const char *loaded;  // the path the figure is then loaded by
    const char *cwd;     // the folder worked in, from the scratch folder
    const char *line;    // what is said first; "" for nothing
    bool from_desktop = false;  // --desktop
};

const std::vector<folder_case> cases = {
    {"TheBodysFolderHoldsSeq", {{"hero", 'd'}, {"hero/seq", 'd'}}, "hero/body.png", "body.png", "hero",
     "Working in hero, where body.png's seq/ is\n"},
    {"DeeperAndDoubledSlash", {{"a", 'd'}, {"a/b", 'd'}, {"a/b/seq", 'd'}}, "a//b//x.bmp", "x.bmp", "a/b",
     "Working in a//b/, where x.bmp's seq/ is\n"},
    {"TheWorkingFolderWins", {{"seq", 'd'}, {"hero", 'd'}, {"hero/seq", 'd'}}, "hero/body.png", "hero/body.png",
     ".", ""},
    {"ASeqFileHereStillStays", {{"seq", 'f'}, {"hero", 'd'}, {"hero/seq", 'd'}}, "hero/body.png", "hero/body.png",
     ".", ""},
    {"NeitherHoldsSeq", {{"hero", 'd'}}, "hero/body.png", "hero/body.png", ".", ""},
    {"TheBodysSeqIsAFile", {{"hero", 'd'}, {"hero/seq", 'f'}}, "hero/body.png", "hero/body.png", ".", ""},
    {"NoFolderInThePath", {{"hero", 'd'}, {"hero/seq", 'd'}}, "body.png", "body.png", ".", ""},
    {"APathEndingInASlash", {{"hero", 'd'}, {"hero/seq", 'd'}}, "hero/", "hero/", ".", ""},
    {"APathEndingInDot", {{"hero", 'd'}, {"hero/seq", 'd'}}, "hero/.", "hero/.", ".", ""},
    {"APathEndingInDotDot", {{"hero", 'd'}, {"hero/x", 'd'}, {"hero/x/seq", 'd'}}, "hero/x/..", "hero/x/..", ".", ""},
    {"TheRootHoldsNoSeq", {}, "/body.png", "/body.png", ".", ""},
    // From a desktop the body image's folder wins whenever it holds a seq/.
    {"FromADesktopTheBodysFolderWins", {{"seq", 'd'}, {"hero", 'd'}, {"hero/seq", 'd'}}, "hero/body.png", "body.png",
     "hero", "Working in hero, where body.png's seq/ is\n", true},
    {"FromADesktopASeqFileHereToo", {{"seq", 'f'}, {"hero", 'd'}, {"hero/seq", 'd'}}, "hero/body.png", "body.png",
     "hero", "Working in hero, where body.png's seq/ is\n", true},
    {"FromADesktopTheBodysFolderWithoutSeq", {{"seq", 'd'}, {"hero", 'd'}}, "hero/body.png", "hero/body.png", ".", "",
     true},
    {"FromADesktopTheFolderWorkedInAlready", {{"seq", 'd'}}, "./body.png", "./body.png", ".", "", true},
    // A figure file makes a folder a figure's as a seq/ does.
    {"TheBodysFolderHoldsAFigureFile", {{"hero", 'd'}, {"hero/figure.txt", 'f'}}, "hero/body.png", "body.png",
     "hero", "Working in hero, where body.png's figure.txt is\n"},
    {"AFigureFileHereStays", {{"figure.txt", 'f'}, {"hero", 'd'}, {"hero/seq", 'd'}}, "hero/body.png",
     "hero/body.png", ".", ""},
};

std::string current_folder()
{
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? buf : "";
}

class folder : public ::testing::TestWithParam<folder_case> {
protected:
    void SetUp() override
    {
        started = current_folder();
        char tmpl[] = "/tmp/tumblix-folder-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        scratch = tmpl;
        ASSERT_EQ(chdir(tmpl), 0);
        scratch = current_folder();  // as getcwd names it, links resolved
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(started.c_str()), 0);
        std::system(("rm -rf '" + scratch + "'").c_str());
    }
    std::string started, scratch;
};

TEST_P(folder, MovesOnlyToAFolderThatHoldsSeq)
{
    const folder_case &c = GetParam();
    for (const entry &e : c.tree) {
        if (e.kind == 'd')
            ASSERT_EQ(mkdir(e.path, 0755), 0) << e.path;
        else
            std::ofstream(e.path) << "not a folder\n";
    }
    desktop = c.from_desktop;
    testing::internal::CaptureStderr();
    const std::string loaded = enter_figure_folder(c.body);
    desktop = false;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(loaded, c.loaded);
    const std::string want = std::string(c.cwd) == "." ? scratch : scratch + "/" + c.cwd;
    EXPECT_EQ(current_folder(), want);
}

TEST_F(folder, AnAbsolutePathIsNamedAsGiven)
{
    ASSERT_EQ(mkdir("hero", 0755), 0);
    ASSERT_EQ(mkdir("hero/seq", 0755), 0);
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    ASSERT_EQ(chdir("elsewhere"), 0);
    const std::string body = scratch + "/hero/body.png";
    testing::internal::CaptureStderr();
    EXPECT_STREQ(enter_figure_folder(body.c_str()), "body.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Working in " + scratch + "/hero, where body.png's seq/ is\n");
    EXPECT_EQ(current_folder(), scratch + "/hero");
}

// A frame of a figure's seq/ given as the body image names the figure's
// folder, absolute; only a folder named seq with no seq/ in it does.
TEST_F(folder, AFrameOpenedForItsFigure)
{
    for (const char *path : {"hero", "hero/seq", "hero/frames", "hero/frames/seq", "seq"})
        ASSERT_EQ(mkdir(path, 0755), 0) << path;
    const std::string line = "seq/leg-0.png is one of the frames of the figure in " + scratch + "/hero; open its body image";
    EXPECT_EQ(frame_opened("hero/seq/leg-0.png"), line);
    EXPECT_EQ(frame_opened((scratch + "/hero/seq/leg-0.png").c_str()), line);
    EXPECT_EQ(frame_opened("hero//seq/./leg-0.png"), line);
    EXPECT_EQ(frame_opened("seq/leg-0.png"), "seq/leg-0.png is one of the frames of the figure in " + scratch
                                                 + "; open its body image");
    EXPECT_EQ(frame_opened("hero/frames/leg-0.png"), "");  // not named seq
    EXPECT_EQ(frame_opened("hero/body.png"), "");
    EXPECT_EQ(frame_opened("nowhere/seq/leg-0.png"), "");  // no such folder
    ASSERT_EQ(mkdir("hero/seq/seq", 0755), 0);
    EXPECT_EQ(frame_opened("hero/seq/leg-0.png"), "");  // a seq/ there: a figure of its own
    ASSERT_EQ(chdir("hero/seq"), 0);
    EXPECT_EQ(frame_opened("leg-0.png"), "");
    ASSERT_EQ(rmdir("seq"), 0);
    EXPECT_EQ(frame_opened("leg-0.png"), line);
}

// The frame's words name the body image when the figure's folder holds one
// image file alone beside seq/: the export's own files, other files and
// folders aside; two images, no name.
TEST_F(folder, AFrameOpenedNamesTheOneBodyImage)
{
    for (const char *path : {"hero", "hero/seq", "hero/notes.d.png"})
        ASSERT_EQ(mkdir(path, 0755), 0) << path;
    const std::string line = "seq/leg-0.png is one of the frames of the figure in " + scratch + "/hero; open its body image";
    // (a file added to hero/, the words' end after it)
    const std::vector<std::pair<const char *, std::string>> steps = {
        {"notes.txt", ""},          {"body.PNG", ", body.PNG"},      {"out03.bmp", ", body.PNG"},
        {"out-sheet.png", ", body.PNG"}, {"out-preview.gif", ", body.PNG"}, {"sketch.tga", ""},
    };
    for (const auto &step : steps) {
        std::ofstream(std::string("hero/") + step.first) << "x";
        EXPECT_EQ(frame_opened("hero/seq/leg-0.png"), line + step.second) << "with " << step.first;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, folder, ::testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<folder_case> &info) { return info.param.name; });

}  // namespace
