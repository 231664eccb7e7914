// The strip's items flowed into rows: as few rows as the width allows, each
// row whole items, an item split only between its words when no row holds it.
#include <string>
#include <vector>

#include "config.h"
#include "support.h"

namespace {

const std::string nbsp = "\u00a0";

std::string item(std::string text)
{
    for (size_t at; (at = text.find(' ')) != std::string::npos;)
        text.replace(at, 1, nbsp);
    return text;
}

TEST(strip, ItemsFlowWholeIntoAsFewRowsAsTheWidthAllows)
{
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font *font = open_font(window_text_size);
    ASSERT_NE(font, nullptr);
    const std::vector<std::string> items = {"hero", item("frame 3"), item("150 ms"), "paused", item("no part chosen"),
                                            item("[tail +5 +10]"), item("body +2 -1"), item("arms -3"),
                                            item("ground checks")};
    std::string text;
    for (const std::string &i : items)
        text += (text.empty() ? "" : "\n") + i;
    int widest = 0;
    for (const std::string &i : items)
        widest = std::max(widest, text_width(font, i));
    for (int width : {widest, 124, 200, 380, 508, 894}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        const std::vector<std::string> rows = flow_items(font, text, width);
        size_t next = 0;
        for (size_t r = 0; r < rows.size(); r++) {
            EXPECT_LE(text_width(font, rows[r]), width) << rows[r];
            // Each row is the next items whole, two spaces apart; the first
            // item of the next row would not have fitted on this one.
            std::string row;
            while (next < items.size() && rows[r].compare(0, (row + (row.empty() ? "" : "  ") + items[next]).size(),
                                                          row + (row.empty() ? "" : "  ") + items[next]) == 0)
                row += (row.empty() ? "" : "  ") + items[next++];
            EXPECT_EQ(rows[r], row) << "a row that is not whole items";
            if (next < items.size()) {
                EXPECT_GT(text_width(font, row + "  " + items[next]), width) << "room left for " << items[next];
            }
        }
        EXPECT_EQ(next, items.size()) << "items lost";
    }
    // Too narrow for an item, it goes by words, never inside one.
    const std::vector<std::string> rows = flow_items(font, "hero\n" + item("no part chosen"), text_width(font, "chosen"));
    EXPECT_EQ(rows, (std::vector<std::string>{"hero", "no", "part", "chosen"}));
    TTF_CloseFont(font);
    TTF_Quit();
}

}  // namespace
