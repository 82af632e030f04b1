// tft32-picture: `tft32 image` on its own, for the builds that convert an application's
// pictures (cmake/picture.cmake) and have no tft32 program of their own.
#include <CLI/CLI.hpp>

#include "tools/picture/command.h"

int main(int argc, char** argv) {
    CLI::App app{"tft32-picture: a PNG picture as a constant table for the firmware's picture calls"};
    tools::picture::CommandOptions options;
    tools::picture::add_options(app, options);
    CLI11_PARSE(app, argc, argv);
    return tools::picture::run(options, "tft32-picture");
}
