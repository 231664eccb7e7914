// Batch: --export loads the figure as a run would, with its placement, and
// exports it once as Print Screen would, without a window or a display.
#include "config.h"

int export_batch(const char *body)
{
    const int status = start_figure(body);
    if (status != 0)
        return status;
    const int unsaved = export_nana();
    free_figure();
    return unsaved ? unsaved_status : 0;
}
