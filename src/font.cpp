// Font: the one typeface the program writes in, the notice of a failed start
// and the message over the picture alike, and lines wrapped to a width in it.
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "config.h"

// The file of the font fontconfig offers for font_family, or "".
static std::string matched_font()
{
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (!config)
        return "";
    std::string path;
    FcPattern *want = FcNameParse(reinterpret_cast<const FcChar8 *>(font_family));
    if (want) {
        FcPatternAddBool(want, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, want, FcMatchPattern);
        FcDefaultSubstitute(want);
        FcResult result;
        FcPattern *found = FcFontMatch(config, want, &result);
        FcChar8 *file = nullptr;
        if (found && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<const char *>(file);
        if (found)
            FcPatternDestroy(found);
        FcPatternDestroy(want);
    }
    FcConfigDestroy(config);
    return path;
}

// Asked once a run: fontconfig reads its whole configuration each time.
TTF_Font *open_font(int size)
{
    static bool asked;
    static std::string matched;
    if (!asked) {
        matched = matched_font();
        asked = true;
    }
    TTF_Font *font = matched.empty() ? nullptr : TTF_OpenFont(matched.c_str(), size);
    return font ? font : TTF_OpenFont(font_file, size);
}

int text_width(TTF_Font *font, const std::string &text)
{
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? w : 0;
}

// Where a word too wide for a row may break: after a hyphen, a slash or an
// underscore ("out-placement-" / "unsaved.txt"), else anywhere.
static bool breaks_after(char c)
{
    return c == '-' || c == '/' || c == '_';
}

// A word too wide for a row of its own (a long path) is broken where its
// parts join, each row as full as it goes; a part still too wide between
// characters.
static void break_word(TTF_Font *font, const std::string &word, int width, std::vector<std::string> &rows)
{
    std::string row;
    size_t cut = 0;  // in row, just after the last place it may break; 0 for none
    for (size_t i = 0; i < word.size();) {
        size_t n = 1;
        while (i + n < word.size() && (static_cast<unsigned char>(word[i + n]) & 0xC0) == 0x80)
            n++;
        const std::string next = row + word.substr(i, n);
        if (!row.empty() && text_width(font, next) > width) {
            if (cut > 0 && cut < row.size()) {
                rows.push_back(row.substr(0, cut));
                row = row.substr(cut);
            } else {
                rows.push_back(row);
                row.clear();
            }
            cut = 0;
            continue;  // the same character again, on the new row
        }
        row = next;
        if (breaks_after(word[i]))
            cut = row.size();
        i += n;
    }
    rows.push_back(row);
}

std::vector<std::string> wrap_line(TTF_Font *font, const std::string &line, int width)
{
    std::vector<std::string> rows;
    std::string row;
    size_t from = 0;
    while (from <= line.size()) {
        size_t end = line.find(' ', from);
        if (end == std::string::npos)
            end = line.size();
        const std::string word = line.substr(from, end - from);
        const std::string next = row.empty() ? word : row + " " + word;
        if (text_width(font, next) <= width)
            row = next;
        else {
            if (!row.empty())
                rows.push_back(row);
            row = word;
            if (text_width(font, word) > width) {
                break_word(font, word, width, rows);
                row = rows.back();
                rows.pop_back();
            }
        }
        from = end + 1;
    }
    rows.push_back(row);
    return rows;
}

TTF_Font *font_at(window_font &font, int size)
{
    if (font.size == size)
        return font.opened;
    if (font.opened)
        TTF_CloseFont(font.opened);
    font.opened = nullptr;
    font.size = size;
    if (!font.started)
        font.started = TTF_Init() == 0;
    if (font.started)
        font.opened = open_font(size);
    return font.opened;
}

void close_font(window_font &font)
{
    if (font.opened)
        TTF_CloseFont(font.opened);
    font.opened = nullptr;
    font.size = 0;
    if (font.started)
        TTF_Quit();
    font.started = false;
}
