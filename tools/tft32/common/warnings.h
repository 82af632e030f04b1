// The warnings of one run of a command on stderr, bounded: the first kShownWarnings are
// printed as they come, the others only counted, and finish_warnings() sums them up in one
// line, so no input, however long, turns into millions of lines.
#pragma once

#include <cstddef>
#include <string>

namespace tft32 {

inline constexpr std::size_t kShownWarnings = 20;

// Prints "tft32 COMMAND: warning: MESSAGE" while fewer than kShownWarnings were printed.
void warn(const std::string& command, const std::string& message);
// "tft32 COMMAND: warning: … and N more warnings" if any were held back; returns N and
// starts counting anew.
std::size_t finish_warnings(const std::string& command);

}  // namespace tft32
