// Batch: --export loads the figure as a run would, with its placement, and
// exports it once as Print Screen would, without a window or a display.
#include <cstdio>

#include "config.h"

// What a run and --export both start with; here, apart from the loader, so
// that what links the loader alone (the fuzzer) needs no placement file.
int start_figure(const char *body)
{
    const int status = load_figure(body);
    if (status != 0)
        return status;
    fputs(figure_warnings(), stderr);
    start_placement();
    return 0;
}

// A placement file that does not read is the artist's to mend: exporting
// without it would hand over frames at a placement nobody chose.
int export_batch(const char *body)
{
    const int status = start_figure(body);
    if (status != 0)
        return status;
    if (placement_refused()) {
        free_figure();
        return unread_placement_status;
    }
    const int unsaved = export_nana();
    free_figure();
    return unsaved ? unsaved_status : 0;
}
