// Shifts: each part's own shift in each frame, on top of the five offsets.
#include "config.h"

std::array<std::array<shift, nparts>, nframes> shifts;
