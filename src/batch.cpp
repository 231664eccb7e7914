// Batch: --export loads the figure as a run would, with its placement, and
// exports it once as Print Screen would, without a window or a display.
#include <cstdio>

#include "config.h"

int export_batch(const char *body)
{
    const int status = load_figure(body);
    if (status != 0)
        return status;
    fputs(figure_warnings(), stderr);
    start_placement();
    const int unsaved = export_nana();
    free_figure();
    return unsaved ? unsaved_status : 0;
}
