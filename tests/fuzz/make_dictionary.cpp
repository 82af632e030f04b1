// Writes the panel harness's dictionary: the register indices and values of the controllers
// the driver knows, taken from the driver's controller table and init sequences, as the
// 16-bit words one bus transaction puts on the data lines.
//
//   fuzz_dictionary --write FILE   writes the dictionary
//   fuzz_dictionary --check FILE   exits 1 if FILE is not what --write would write
//
// libFuzzer inserts these words into its mutations; the harness reads the data lines with
// FuzzedDataProvider, which takes an integer's bytes from the end of the input, low byte
// first in memory: each word is written low byte first.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "driver/controller_table.h"
#include "driver/registers.h"

namespace {

std::string word(std::uint16_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "\"\\x%02X\\x%02X\"", value & 0xFFu, value >> 8);
    return text;
}

std::string hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string dictionary() {
    std::set<std::uint16_t> indices{reg::DEVICE_CODE, reg::GRAM_DATA, reg::DISPLAY_CONTROL};
    // The windows the driver programs, in both register maps.
    for (std::uint8_t index : {reg::ili::WINDOW_H_START, reg::ili::WINDOW_H_END, reg::ili::WINDOW_V_START,
                               reg::ili::WINDOW_V_END, reg::ssd::HORIZONTAL_RAM_ADDRESS, reg::ssd::VERTICAL_RAM_START,
                               reg::ssd::VERTICAL_RAM_END}) {
        indices.insert(index);
    }
    std::set<std::uint16_t> values;
    const auto add_row = [&](const controller::Descriptor& row) {
        values.insert(row.code);
        indices.insert(row.address_x_register);
        indices.insert(row.address_y_register);
        if (!row.programmed()) return;
        indices.insert(row.entry_mode_register);
        values.insert(row.entry_mode);
        for (std::size_t i = 0; i < row.sequence_length; ++i) {
            const init::Step& step = row.sequence[i];
            if (step.is_pause) continue;
            indices.insert(step.reg);
            values.insert(step.value);
        }
    };
    for (const controller::Descriptor& row : controller::kKnown) add_row(row);
    add_row(controller::kUnknown);

    std::ostringstream out;
    out << "# Register indices and values of the controllers the driver knows, as the 16-bit words on\n"
           "# the data lines (low byte first). Generated from Source/driver/controller_table.h and its\n"
           "# init sequences; do not edit. Regenerate with\n"
           "#   build/host/tests/fuzz/fuzz_dictionary --write tests/fuzz/panel.dict\n";
    for (std::uint16_t index : indices) out << "index_R" << hex(index, 2) << "h=" << word(index) << '\n';
    for (std::uint16_t value : values) {
        if (indices.count(value) == 0) out << "value_" << hex(value, 4) << '=' << word(value) << '\n';
    }
    return out.str();
}

int usage() {
    std::cerr << "usage: fuzz_dictionary --write FILE | --check FILE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    const std::string_view mode = argv[1];
    const char* path = argv[2];
    const std::string wanted = dictionary();
    if (mode == "--write") {
        std::ofstream file(path, std::ios::binary);
        file << wanted;
        if (!file) {
            std::cerr << "fuzz_dictionary: cannot write " << path << '\n';
            return 1;
        }
        return 0;
    }
    if (mode != "--check") return usage();
    std::ifstream file(path, std::ios::binary);
    std::ostringstream present;
    present << file.rdbuf();
    if (!file || present.str() != wanted) {
        std::cerr << "fuzz_dictionary: " << path
                  << " is not in step with the controller table; regenerate it with fuzz_dictionary --write " << path
                  << '\n';
        return 1;
    }
    return 0;
}
