// Naming the controller on the bus: command-line names and display names.
#include <cctype>
#include <cstdio>

#include "sim/panel/panel.h"

namespace sim::panel {

namespace {

bool parse_code(std::string text, std::uint16_t& code) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    if (text.size() != 4) return false;
    unsigned value = 0;
    for (char c : text) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                      : -1;
        if (digit < 0) return false;
        value = value << 4 | static_cast<unsigned>(digit);
    }
    code = static_cast<std::uint16_t>(value);
    return true;
}

std::string hex4(std::uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(code));
    return text;
}

}  // namespace

// Any four-digit code that names no modelled chip becomes a controller that only answers
// that code (see the panel model for the address map it keeps).
bool ControllerChoice::parse(const std::string& text, ControllerChoice& out) {
    if (text == "none") {
        out = {ControllerKind::none, 0xFFFF};
        return true;
    }
    std::uint16_t code = 0;
    if (!parse_code(text, code)) return false;
    switch (code) {
        case 0x9325: case 0x9328: case 0x9320: case 0x9300:
            out = {ControllerKind::ili932x, code};
            break;
        case 0x8989: case 0x8999:
            out = {ControllerKind::ssd128x, code};
            break;
        case 0x9341: case 0x7789:
            out = {ControllerKind::command_set, code};
            break;
        default:
            out = {ControllerKind::answer_only, code};
            break;
    }
    return true;
}

std::string ControllerChoice::name() const {
    switch (kind) {
        case ControllerKind::ili932x: return "ILI" + hex4(code);
        case ControllerKind::ssd128x:
            if (code == 0x8989) return "SSD1289 (0x8989)";
            if (code == 0x8999) return "SSD2119 (0x8999)";
            return "SSD128x (0x" + hex4(code) + ")";
        case ControllerKind::command_set: return code == 0x7789 ? "ST7789V" : "ILI" + hex4(code);
        case ControllerKind::answer_only: return "answers 0x" + hex4(code);
        case ControllerKind::none: return "no panel";
    }
    return "?";
}

}  // namespace sim::panel
