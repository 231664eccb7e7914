// The names an export hands over: --name's, or the tag named after the
// folder worked in ("figure" at the root, whose name is empty); names written
// into the data file as JSON strings.
#include <cstdlib>
#include <string>
#include <utility>

#include <unistd.h>

#include "support.h"

namespace {

struct names_case {
    const char *folder;  // the working directory
    const char *name;    // --name, or null
    const char *sheet, *data, *preview, *tag;
};

TEST(Names, ByTheFolderOrTheNameGiven)
{
    const names_case cases[] = {
        {"/", nullptr, "out-sheet.png", "out-sheet.json", "out-preview.gif", "figure"},
        {"/tmp", nullptr, "out-sheet.png", "out-sheet.json", "out-preview.gif", "tmp"},
        {"/", "hero", "hero.png", "hero.json", "hero.gif", "hero"},
    };
    char *was = getcwd(nullptr, 0);
    ASSERT_NE(was, nullptr);
    for (const names_case &c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_EQ(chdir(c.folder), 0);
        handname = c.name;
        const handnames n = export_names();
        EXPECT_EQ(n.sheet, c.sheet);
        EXPECT_EQ(n.data, c.data);
        EXPECT_EQ(n.preview, c.preview);
        EXPECT_EQ(n.tag, c.tag);
    }
    handname = nullptr;
    EXPECT_EQ(chdir(was), 0);
    free(was);
}

TEST(Names, GoodNames)
{
    EXPECT_TRUE(good_name("a"));
    EXPECT_TRUE(good_name("Hero-2_b"));
    EXPECT_TRUE(good_name(std::string(64, 'x').c_str()));
    EXPECT_FALSE(good_name(""));
    EXPECT_FALSE(good_name(std::string(65, 'x').c_str()));
    for (const char *bad : {"a.b", "a/b", "a b", "h\xc3\xa9ro", "a\n", "a=b"})
        EXPECT_FALSE(good_name(bad)) << bad;
}

// Escaped as JSON asks, UTF-8 kept, what is not UTF-8 replaced by U+FFFD.
TEST(Names, JsonStrings)
{
    const std::pair<std::string, std::string> cases[] = {
        {"hero", "\"hero\""},
        {"hero \"run\" \\ \xc3\xa9", "\"hero \\\"run\\\" \\\\ \xc3\xa9\""},
        {std::string("a\tb\nc\x01\x1f\x7f", 8), "\"a\\u0009b\\u000ac\\u0001\\u001f\x7f\""},
        {"\xf0\x9f\x8f\x83", "\"\xf0\x9f\x8f\x83\""},
        {"caf\xe9", "\"caf\xef\xbf\xbd\""},
        {"\xc0\xaf \xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xe2\x82", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(json_string(c.first), c.second) << c.first;
}

}  // namespace
