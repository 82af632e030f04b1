// The contact sheet: every scene of every board side by side, with its statistics, as one
// HTML page that opens offline in a browser.
#pragma once

#include <string>
#include <vector>

namespace sim::output {

struct SheetScene {
    int number = 0;
    std::string name, file;  // file relative to the page
    unsigned long long pause_ms = 0, index_writes = 0, register_writes = 0, pixel_writes = 0, pixels_changed = 0,
                       drawing_ns = 0, drawing_cycles = 0, instructions = 0;
};

struct SheetBoard {
    std::string board, controller, animation;  // animation file relative to the page, may be empty
    bool programmed = true;
    std::string source;  // "host build" or "emulated image"
    std::vector<std::string> notes;
    std::vector<SheetScene> scenes;
    std::string time = {};  // when the run was made
    std::string application = "showcase";  // what ran
};

std::string contact_sheet_html(const std::vector<SheetBoard>& boards);

// Writes <dir>/index.html for `boards`; false with a message on failure.
bool write_contact_sheet(const std::string& dir, const std::vector<SheetBoard>& boards, std::string& error);

// Rewrites <dir>/index.html from the scenes.json of every board found in `dir`, if the page
// is there already (or always, with `create`): a run of one board then never leaves the
// sheet showing an older run.
bool refresh_contact_sheet(const std::string& dir, std::string& error, bool create = false);

// Reads <dir>/<board>/scenes.json as written by write_scenes; paths made relative to `dir`.
bool read_sheet_board(const std::string& dir, const std::string& board, SheetBoard& out, std::string& error);

}  // namespace sim::output
