// Runs the tour on the host build: the board's start-up, LCD_Init and one pass of the
// tour, recording a scene at every pause of 100 ms or more, as the tour image does.
#pragma once

#include <vector>

#include "sim/board/machine.h"
#include "sim/output/scenes.h"

// Runs the tour on `machine` (installed as current for the run) and returns its scenes,
// named. Needs the program to be linked with the scene marks (tft32_scenes_<board>).
std::vector<sim::output::Scene> run_tour(sim::Machine& machine);
// The same for the tour's Unicode groups (tour_unicode_pass), the image of their own.
std::vector<sim::output::Scene> run_tour_unicode(sim::Machine& machine);
