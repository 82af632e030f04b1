// Runs the board program (tft32-sam7x, tft32-lpc17xx) that sits next to the tft32 front end.
#pragma once

#include <string>
#include <vector>

namespace tft32 {

// Path of tft32-<board> beside this executable.
std::string board_program(const std::string& board);
// Runs it with `args` and waits; returns its exit status (127 if it could not start).
int run_board_program(const std::string& board, const std::vector<std::string>& args);

}  // namespace tft32
