// Check: --check loads every file of the figure as a run would, without a
// window or a display, says what a run would say of each and sums it up.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config.h"

int check_nana(const char *body)
{
    const int status = load_figure(body);
    const char *warned_lines = figure_warnings();
    fputs(warned_lines, stderr);
    if (status == 0)
        free_figure();
    const long warned = std::count(warned_lines, warned_lines + strlen(warned_lines), '\n');
    const int failed = figure_failures();
    const int files = int(figure_files(body).size());
    if (failed || warned)
        fprintf(stderr, "%d files: %d failed, %ld with warnings\n", files, failed, warned);
    else
        fprintf(stderr, "%d files: all good\n", files);
    return status ? status : warned ? 1 : 0;
}
