// Every tft32 command with its one-line summary: the front end's help lists these, and each
// command registers under its entry, so the list and the commands cannot drift apart.
#pragma once

#include <string>
#include <string_view>

namespace tft32 {

struct CommandInfo {
    const char* name;
    const char* summary;
    bool on_board;  // runs in a board program (tft32-<board>); else in the front end
};

inline constexpr CommandInfo kCatalogue[] = {
    {"demo", "run the showcase on both simulated boards (or one): scenes, animations, contact sheet", false},
    {"emu", "run a board's real firmware image on the emulator: scenes, bus timing, VCD trace, bench", false},
    {"new", "start an application of your own in a new folder (both boards, emulator)", false},
    {"text", "draw UTF-8 texts through the Unicode text path (or the single-byte one) to a PNG", true},
    {"glyphs", "draw both Persian glyph tables to a PNG sheet, each glyph labelled with its characters and forms", true},
    {"gallery", "draw every graphics primitive on the simulated panel to a PNG, with captions", true},
    {"latin-screen", "draw grid text, small text, numbers, console text and buttons to a PNG, with captions", true},
    {"font-sheet", "a PNG of every glyph of a Latin font table, each labelled with its code", true},
    {"image", "convert a PNG picture into a constant table for a bitmap, picture or image call (docs/image-formats.md)", false},
};

// The entry named `name`, or nullptr.
inline const CommandInfo* find_command(std::string_view name) {
    for (const CommandInfo& c : kCatalogue)
        if (name == c.name) return &c;
    return nullptr;
}

// "demo, emu, text, ..." for messages.
inline std::string command_names() {
    std::string names;
    for (const CommandInfo& c : kCatalogue) names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

inline const char* summary_of(std::string_view name) {
    const CommandInfo* c = find_command(name);
    return c ? c->summary : "";
}

}  // namespace tft32
