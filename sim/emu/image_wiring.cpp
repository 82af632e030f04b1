#include "sim/emu/image_wiring.h"

#include <array>
#include <cstdint>

namespace sim::emu {

namespace {

constexpr unsigned kPortBits = 32;

struct Pin {
    const char* symbol;
    bool has_board;  // the board has this pin (the SAM7X has no reset line)
    std::uint32_t value = 0;
    bool found = false;
};

}  // namespace

std::optional<BusWiring> image_wiring(const ElfImage& image, Board board, std::string& error) {
    const BusWiring& own = describe(board).wiring;
    const bool has_reset = own.rst != BusWiring::kNoPin;
    std::array<Pin, 7> pins{{{"tft32_wiring_d0", true},
                             {"tft32_wiring_d8", true},
                             {"tft32_wiring_cs", true},
                             {"tft32_wiring_rs", true},
                             {"tft32_wiring_wr", true},
                             {"tft32_wiring_rd", true},
                             {"tft32_wiring_rst", has_reset}}};
    unsigned found = 0;
    for (Pin& p : pins) {
        if (!p.has_board) continue;
        if (const std::optional<std::uint32_t> v = image.address_of(p.symbol)) {
            p.value = *v;
            p.found = true;
            ++found;
        }
    }
    if (found == 0) return own;
    const std::string where = image.path() + ": ";
    for (const Pin& p : pins) {
        if (p.has_board && !p.found) {
            error = where + "the image names some bus pins but not " + p.symbol;
            return std::nullopt;
        }
    }
    // Each lane of eight within its port and the two apart; each control pin a bit of its
    // port, and no two in one place.
    const std::uint32_t d0 = pins[0].value, d8 = pins[1].value;
    if (d0 > kPortBits - 8 || d8 > kPortBits - 8 || (d0 < d8 + 8 && d8 < d0 + 8)) {
        error = where + "data lanes from bits " + std::to_string(d0) + " and " + std::to_string(d8) +
                " do not fit apart in one 32-bit port";
        return std::nullopt;
    }
    std::uint32_t control = 0;
    for (std::size_t i = 2; i < pins.size(); ++i) {
        const Pin& p = pins[i];
        if (!p.has_board) continue;
        if (p.value >= kPortBits || (control >> p.value & 1u) != 0) {
            error = where + p.symbol + " = " + std::to_string(p.value) + " is not a free pin of the control port";
            return std::nullopt;
        }
        control |= 1u << p.value;
    }
    BusWiring w = own;
    w.low_lane = d0;
    w.high_lane = d8;
    w.cs = pins[2].value;
    w.rs = pins[3].value;
    w.wr = pins[4].value;
    w.rd = pins[5].value;
    w.rst = has_reset ? static_cast<int>(pins[6].value) : BusWiring::kNoPin;
    return w;
}

}  // namespace sim::emu
