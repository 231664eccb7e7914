// The figure's own folder: when the run moves to the body image's folder, and
// when it stays where it was started.
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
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
    testing::internal::CaptureStderr();
    const std::string loaded = enter_figure_folder(c.body);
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

INSTANTIATE_TEST_SUITE_P(cases, folder, ::testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<folder_case> &info) { return info.param.name; });

}  // namespace
