// Names: what the sheet, its data file and the previews are called, and the
// name of the tag that engines play: --name's, or the folder worked in.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "config.h"

bool good_name(const char *name)
{
    const size_t len = strlen(name);
    if (len < 1 || len > name_max)
        return false;
    for (const char *p = name; *p; p++)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')
              || *p == '-' || *p == '_'))
            return false;
    return true;
}

// The last part of the working directory's path, after the move into the
// figure's folder: "hero" for /home/ann/hero; "" for / or when it can't be had.
std::string folder_name()
{
    std::vector<char> path(256);
    while (!getcwd(path.data(), path.size())) {
        if (errno != ERANGE)
            return "";
        path.resize(path.size() * 2);
    }
    const std::string cwd = path.data();
    return cwd.substr(cwd.rfind('/') + 1);
}

handnames export_names()
{
    handnames n;
    if (handname) {
        n.sheet = std::string(handname) + ".png";
        n.data = std::string(handname) + ".json";
        n.preview = std::string(handname) + ".gif";
        n.webp = std::string(handname) + ".webp";
        n.tag = handname;
        return n;
    }
    n.sheet = sheet_file;
    n.data = sheet_data_file;
    n.preview = preview_file;
    n.webp = webp_file;
    n.tag = folder_name();
    if (n.tag.empty())
        n.tag = unnamed_tag;
    return n;
}

std::string with_suffix(const std::string &file, const std::string &suffix)
{
    const size_t dot = file.rfind('.');
    return file.substr(0, dot) + "-" + suffix + file.substr(dot);
}

// "hero.gif" for the first, "hero-idle.gif" for the animation idle.
std::string animation_file(const std::string &file, int anim)
{
    return anim == 0 ? file : with_suffix(file, animation(anim).name);
}

std::string handover_path(const std::string &name)
{
    if (outfolder.empty())
        return name;
    return outfolder + (outfolder.back() == '/' ? "" : "/") + name;
}

// The length of a well-formed UTF-8 sequence at s (n bytes left), or 0.
static size_t utf8_length(const unsigned char *s, size_t n)
{
    const size_t len = s[0] < 0x80 ? 1 : s[0] >= 0xC2 && s[0] < 0xE0 ? 2 : s[0] >= 0xE0 && s[0] < 0xF0 ? 3
                       : s[0] >= 0xF0 && s[0] < 0xF5 ? 4 : 0;
    if (len == 0 || len > n)
        return 0;
    for (size_t k = 1; k < len; k++)
        if ((s[k] & 0xC0) != 0x80)
            return 0;
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if ((len == 3 && s[0] == 0xE0 && s[1] < 0xA0) || (len == 3 && s[0] == 0xED && s[1] >= 0xA0)
        || (len == 4 && s[0] == 0xF0 && s[1] < 0x90) || (len == 4 && s[0] == 0xF4 && s[1] >= 0x90))
        return 0;
    return len;
}

std::string json_string(const std::string &text)
{
    std::string out = "\"";
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    for (size_t i = 0, n = text.size(); i < n;) {
        const size_t len = utf8_length(s + i, n - i);
        if (len == 0) {  // not UTF-8 (a folder named in Latin-1, say): the replacement character
            out += "\xEF\xBF\xBD";
            i++;
            continue;
        }
        const unsigned char c = s[i];
        if (c == '"' || c == '\\')
            out += std::string("\\") + char(c);
        else if (c < 0x20) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else
            out.append(text, i, len);
        i += len;
    }
    return out + "\"";
}
