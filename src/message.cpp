// Messages: the lines a run says on standard error, kept for --desktop, where
// they show for a while at the end of the window's title and in the window.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "config.h"

static std::string told;         // lines told since last followed
static std::string unsaved;      // the export's first failure: "out-sheet.png: no room on the disk"
static int saved;                // files the export wrote
static std::string notes;        // a start's lines for its message, printed already
static std::string message;      // "  saved 13 files", or "" when none is on show
static std::string whole;        // the same uncut, for the window
static Uint32 posted, lasting;   // when the message came up, and for how long (ms)

void tell(const char *format, ...)
{
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int len = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line(len > 0 ? size_t(len) + 1 : 1, '\0');
    vsnprintf(&line[0], line.size(), format, again);
    va_end(again);
    line.pop_back();
    fputs(line.c_str(), stderr);
    told += line;
}

std::vector<std::string> told_lines()
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = told.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(told.substr(from, end - from));
    if (from < told.size())
        lines.push_back(told.substr(from));
    return lines;
}

// The length of the UTF-8 character that starts with byte c.
static size_t char_bytes(unsigned char c)
{
    return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

std::string cut_message(const std::string &text)
{
    std::vector<size_t> starts;  // where each character begins
    for (size_t i = 0; i < text.size(); i += char_bytes(static_cast<unsigned char>(text[i])))
        starts.push_back(i);
    if (starts.size() <= message_chars)
        return text;
    // At most message_chars with the " …", ended at a space where there is one.
    size_t end = starts[message_chars - 2];
    const size_t space = text.rfind(' ', end);
    if (space != std::string::npos && space > 0)
        end = space;
    while (end > 0 && text[end - 1] == ' ')
        end--;
    return text.substr(0, end) + " \u2026";
}

// Several lines become one: "Reloaded 41 files; seq/leg-2.png: 60 × 184 …".
static std::string one_line(const std::string &lines)
{
    std::string line;
    size_t from = 0;
    for (size_t end; from < lines.size(); from = end + 1) {
        end = lines.find('\n', from);
        if (end == std::string::npos)
            end = lines.size();
        if (end > from)
            line += (line.empty() ? "" : "; ") + lines.substr(from, end - from);
    }
    return line;
}

void post_message(const std::string &text, Uint32 now, Uint32 ms)
{
    if (!desktop || text.empty())
        return;
    message = "  " + cut_message(text);
    whole = text;
    posted = now;
    lasting = ms;
}

void start_note(const std::string &line)
{
    notes += line + "\n";
}

// What the start noted comes first: a placement file refused matters more
// than an image's warning.
void post_warnings(const char *lines, Uint32 now)
{
    const std::string all = lines;
    int count = 0;
    for (char c : all)
        count += c == '\n';
    const std::string first = all.substr(0, all.find('\n'));
    std::string text = one_line(notes);
    notes.clear();
    if (count > 0)
        text += (text.empty() ? "" : "; ") + (count > 1 ? std::to_string(count) + " warnings: " + first : first);
    post_message(text, now, start_message_time);
}

void export_begun()
{
    saved = 0;
    unsaved.clear();
}

void file_saved()
{
    saved++;
}

void file_unsaved(const char *name, const char *cause)
{
    if (unsaved.empty())
        unsaved = *cause ? std::string(name) + ": " + cause : name;
}

// The export's result, then what else was told meanwhile.
bool follow_messages(Uint32 now)
{
    std::string text;
    if (!unsaved.empty())
        text = "couldn't save " + unsaved;
    else if (saved > 0)
        text = "saved " + std::to_string(saved) + (saved == 1 ? " file" : " files");
    export_begun();
    const std::string lines = one_line(told);
    told.clear();
    if (!lines.empty())
        text += (text.empty() ? "" : "; ") + lines;
    if (desktop && !text.empty()) {
        post_message(text, now, message_time);
        return true;
    }
    if (message.empty() || Uint32(now - posted) < lasting)
        return false;
    message.clear();
    whole.clear();
    return true;
}

const std::string &title_message()
{
    return message;
}

const std::string &window_message()
{
    return whole;
}

Uint32 message_wait(Uint32 now)
{
    if (message.empty())
        return never_due;
    return time_left(now, posted, lasting);
}
