// The picture converter's command line, shared by `tft32 image` and the stand-alone
// tft32-picture that a cross build runs to convert an application's pictures.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace tools::picture {

struct CommandOptions {
    std::string input;             // the PNG file
    std::string output;            // the header to write
    std::string format = "rgb565";
    std::string name;              // empty: from the input's file name
    std::string at;                // "X,Y"; empty: the format's default position
    std::string background = "0xFFFFFF";
    bool dither = false;
    bool check = false;
};

// Adds the options to `app`.
void add_options(CLI::App& app, CommandOptions& options);

// Converts as the options say; messages start with `command`. Returns the exit status: 0, 1
// when a file cannot be read or written (or --check finds a difference), 2 for a usage error
// (a bad option value, a picture the format cannot hold).
int run(const CommandOptions& options, const std::string& command);

}  // namespace tools::picture
