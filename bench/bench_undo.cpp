// What the undo history costs in memory: the heap in use (glibc's mallinfo2)
// before and after 10000 steps of each kind, the history emptied between.
// Usage: bench_undo [STEPS]   (10000 by default)
#include <cstdio>
#include <cstdlib>

#include <malloc.h>

#include "config.h"

// One step of each kind, as the keys make it.
static void one_frame(tuning_value &t, int k) { move_part(t.animations[0], part_armr, k & 7, k % 2 ? 1 : -1, 0); }
static void every_frame(tuning_value &t, int k) { move_part(t.animations[0], part_face, -1, 0, k % 2 ? 1 : -1); }
static void tuning_key(tuning_value &t, int k) { tune_nana(t, k % 2 ? SDLK_KP4 : SDLK_KP6, KMOD_NONE); }
// The worst step: a placement taken by L that differs in every offset and every shift.
static void whole_placement(tuning_value &t, int k)
{
    const int v = k % 2 ? 1 : -1;
    t.offsets.fill(v);
    for (int f = 0; f < shape().frames; f++)
        for (size_t p = 0; p < shape().parts.size(); p++)
            t.animations[0].shifts[size_t(f)][p] = {v, v};
}

static size_t heap_in_use()
{
    return mallinfo2().uordblks;
}

int main(int argc, char *argv[])
{
    const int steps = argc > 1 ? atoi(argv[1]) : int(undo_limit);
    struct {
        const char *name;
        void (*change)(tuning_value &, int);
    } kinds[] = {
        {"a move in the frame on show (Ctrl+arrow)", one_frame},
        {"a move in all 8 frames (Ctrl+Shift+arrow)", every_frame},
        {"a tuning key (keypad 4 / 6)", tuning_key},
        {"a placement from L differing in all 101 values", whole_placement},
    };
    for (const auto &kind : kinds) {
        forget_changes();
        const size_t before = heap_in_use();
        for (int k = 0; k < steps; k++) {
            begin_tuning();
            kind.change(change_tuning(), k);
            end_tuning();
        }
        const size_t after = heap_in_use();
        printf("%d steps of %s: %.1f KiB (%.1f bytes a step)\n", steps, kind.name,
               double(after - before) / 1024, double(after - before) / steps);
    }
    forget_changes();
    return 0;
}
