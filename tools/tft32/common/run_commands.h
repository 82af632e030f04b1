// Parses the command line against the registered commands and runs the chosen one. Usage
// errors print "tft32 <command>: <what>" and exit 2; help exits 0.
#pragma once

#include "tools/tft32/common/command.h"

namespace tft32 {

constexpr int kUsageError = 2;

// `app` is named "tft32", so every command's usage reads "tft32 <command> ...". What the
// command (or its help) printed is checked as every file write is: an exit status of 0 becomes
// 1 when standard output could not take it all (see checked_standard_output).
int run_commands(CLI::App& app, int argc, char** argv);

// Flushes standard output (both the C and the C++ stream) and returns `status`, or 1 with
// "PROGRAM: cannot write standard output: <reason>" on stderr if anything printed to it was
// lost (a full disk, /dev/full, a closed pipe). A nonzero `status` stays as it is.
int checked_standard_output(int status, const std::string& program);

}  // namespace tft32
