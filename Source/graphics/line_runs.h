/// @file
/// Lines as runs, for the shapes that draw several of them in one run session.
#pragma once

#include "driver/pixels.h"

namespace graphics {

/// The pixels tftlcd_draw_line writes for (x0, y0)-(x1, y1), cut to the clip rectangle: a
/// flat line's rows as runs of `rows`, a steep one's points one by one (its runs would cross
/// the session's direction).
void draw_line_runs(pixels::RowRuns& rows, int x0, int y0, int x1, int y1, unsigned short color);

}  // namespace graphics
