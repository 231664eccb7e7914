// Tuning: the figure's offsets and each animation's shifts and durations, one
// value with one way to change it. A change is compared with what was last
// shown: only a real difference makes an undo step and a new revision, which
// the loop turns into a redraw, a title and a save.
#include <algorithm>
#include <cstring>

#include "config.h"

// No placement for n animations.
static tuning_value usual_tuning_of(size_t n)
{
    tuning_value t{};
    t.animations.resize(n);
    for (animation_tuning &a : t.animations)
        a.durations.fill(int(frame_period));
    return t;
}

tuning_value usual_tuning()
{
    return usual_tuning_of(size_t(animation_count()));
}

// The default shape's one animation until set_shape gives the figure's: the
// shape may not be made yet while this is.
static tuning_value value = usual_tuning_of(1);
static tuning_value before = value;     // the value as the change began
static tuning_value published = value;  // the value as the last revision has it
static int depth;               // changes begun and not yet ended
static unsigned revision, pictured;

// Plain ints all through: compared as bytes.
static_assert(sizeof(animation_tuning) == sizeof(int) * (frames_max * parts_max * 2 + frames_max), "no padding");

static bool same_shifts(const animation_tuning &a, const animation_tuning &b)
{
    return memcmp(&a.shifts, &b.shifts, sizeof a.shifts) == 0;
}

static bool same_durations(const animation_tuning &a, const animation_tuning &b)
{
    return a.durations == b.durations;
}

// Whether a frame of any animation would look different: the offsets or a shift.
static bool looks_same(const tuning_value &a, const tuning_value &b)
{
    if (a.offsets != b.offsets || a.animations.size() != b.animations.size())
        return false;
    for (size_t k = 0; k < a.animations.size(); k++)
        if (!same_shifts(a.animations[k], b.animations[k]))
            return false;
    return true;
}

// Of two values that look the same: whether every frame lasts as long too.
static bool same_timing(const tuning_value &a, const tuning_value &b)
{
    for (size_t k = 0; k < a.animations.size(); k++)
        if (!same_durations(a.animations[k], b.animations[k]))
            return false;
    return true;
}

bool same_tuning(const tuning_value &a, const tuning_value &b)
{
    return looks_same(a, b) && same_timing(a, b);
}

void reset_tuning()
{
    value = before = published = usual_tuning();
    depth = 0;
}

const tuning_value &tuned()
{
    return value;
}

const animation_tuning &tuned_animation()
{
    return value.animations[size_t(animation_on_show())];
}

void begin_tuning()
{
    if (depth++ == 0)
        before = value;
}

tuning_value &change_tuning()
{
    return value;
}

animation_tuning &change_animation_tuning()
{
    return value.animations[size_t(animation_on_show())];
}

void tuning_so_far()
{
    const bool looks = looks_same(value, published);
    if (looks && same_timing(value, published))
        return;
    revision++;
    if (!looks)
        pictured++;
    published = value;
}

bool end_tuning(bool recorded)
{
    if (depth == 0 || --depth > 0)
        return false;
    tuning_so_far();
    if (same_tuning(value, before))
        return false;
    if (recorded)
        record_step(before, value, animation_on_show());
    return true;
}

unsigned tuning_revision()
{
    return revision;
}

unsigned picture_revision()
{
    return pictured;
}

// One value of a field: this window's where it changed it since the base,
// else the file's; changed on both sides to different values, this
// window's, and said.
template <typename T>
static T merged(const T &base, const T &mine, const T &theirs, bool &both)
{
    const bool mine_changed = memcmp(&mine, &base, sizeof base) != 0;
    both = mine_changed && memcmp(&theirs, &base, sizeof base) != 0 && memcmp(&theirs, &mine, sizeof mine) != 0;
    return mine_changed ? mine : theirs;
}

tuning_value merge_tuning(const tuning_value &base, const tuning_value &mine, const tuning_value &theirs,
                          std::vector<tuning_conflict> &conflicts)
{
    tuning_value out = mine;
    bool both;
    for (size_t k = 0; k < noffsets; k++) {
        out.offsets[k] = merged(base.offsets[k], mine.offsets[k], theirs.offsets[k], both);
        if (both)
            conflicts.push_back({0, -1, int(k), {mine.offsets[k], 0}, {theirs.offsets[k], 0}});
    }
    const size_t n = std::min({base.animations.size(), mine.animations.size(), theirs.animations.size()});
    for (size_t a = 0; a < n; a++) {
        const animation_tuning &b = base.animations[a], &m = mine.animations[a], &t = theirs.animations[a];
        animation_tuning &o = out.animations[a];
        for (size_t f = 0; f < size_t(frames_max); f++) {
            o.durations[f] = merged(b.durations[f], m.durations[f], t.durations[f], both);
            if (both)
                conflicts.push_back({int(a), int(f), -1, {m.durations[f], 0}, {t.durations[f], 0}});
            for (size_t p = 0; p < size_t(parts_max); p++) {
                o.shifts[f][p] = merged(b.shifts[f][p], m.shifts[f][p], t.shifts[f][p], both);
                if (both)
                    conflicts.push_back({int(a), int(f), int(p), m.shifts[f][p], t.shifts[f][p]});
            }
        }
    }
    return out;
}
