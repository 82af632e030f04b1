// The pins an image says it drives (its tft32_wiring_* symbols), as the emulator takes them:
// the board's own wiring without any, the image's with a whole and drivable set, a refusal
// naming the fault otherwise (the symbols come from a file).
#include "sim/emu/image_wiring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/emu/elf_builder.h"

namespace {

using emu_test::ElfBuilder;
using sim::Board;
using sim::BusWiring;

struct Pins {
    long d0, d8, cs, rs, wr, rd, rst;  // -1: the symbol is left out
};

std::optional<BusWiring> wiring_of(const std::string& name, Board board, const Pins& pins, std::string& error) {
    ElfBuilder b;
    b.segments.push_back({0x0, ElfBuilder::words({0xEAFFFFFEu})});
    b.symbols.push_back({"main", 0x0, 4, true});
    const std::pair<const char*, long> named[] = {{"tft32_wiring_d0", pins.d0}, {"tft32_wiring_d8", pins.d8},
                                                  {"tft32_wiring_cs", pins.cs}, {"tft32_wiring_rs", pins.rs},
                                                  {"tft32_wiring_wr", pins.wr}, {"tft32_wiring_rd", pins.rd},
                                                  {"tft32_wiring_rst", pins.rst}};
    for (const auto& [symbol, value] : named) {
        if (value >= 0) b.symbols.push_back({symbol, static_cast<std::uint32_t>(value), 0, false});
    }
    const std::filesystem::path dir = std::filesystem::path(TFT32_BINARY_DIR) / "wiring-test-output";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + ".elf")).string();
    EXPECT_TRUE(b.write(path));
    const std::optional<sim::emu::ElfImage> image = sim::emu::ElfImage::load(path, error);
    if (!image) {
        ADD_FAILURE() << error;
        return std::nullopt;
    }
    return sim::emu::image_wiring(*image, board, error);
}

TEST(ImageWiring, AnImageWithoutTheSymbolsRunsOnTheBoardsOwnWiring) {
    for (const Board board : {Board::sam7x, Board::lpc17xx}) {
        std::string error;
        const std::optional<BusWiring> w = wiring_of("none", board, {-1, -1, -1, -1, -1, -1, -1}, error);
        ASSERT_TRUE(w.has_value()) << error;
        EXPECT_EQ(*w, sim::describe(board).wiring) << sim::board_name(board);
    }
}

TEST(ImageWiring, TheImagesPinsOnTheBoardsPorts) {
    std::string error;
    // Swapped lanes on the LPC17xx, control pins low on port 2.
    const std::optional<BusWiring> lpc = wiring_of("lpc", Board::lpc17xx, {16, 0, 4, 3, 2, 1, 0 + 7}, error);
    ASSERT_TRUE(lpc.has_value()) << error;
    EXPECT_EQ(lpc->low_lane, 16u);
    EXPECT_EQ(lpc->high_lane, 0u);
    EXPECT_EQ(lpc->cs, 4u);
    EXPECT_EQ(lpc->rs, 3u);
    EXPECT_EQ(lpc->wr, 2u);
    EXPECT_EQ(lpc->rd, 1u);
    EXPECT_EQ(lpc->rst, 7);
    EXPECT_EQ(lpc->data_port, sim::describe(Board::lpc17xx).wiring.data_port);
    EXPECT_EQ(lpc->control_port, sim::describe(Board::lpc17xx).wiring.control_port);
    EXPECT_EQ(lpc->from_port(lpc->to_port(0xA55Au)), 0xA55Au);
    EXPECT_EQ(lpc->to_port(0x1234u), 0x34u << 16 | 0x12u);

    // The SAM7X has no reset line: its image names none and gets none.
    const std::optional<BusWiring> sam = wiring_of("sam", Board::sam7x, {8, 16, 0, 1, 2, 3, -1}, error);
    ASSERT_TRUE(sam.has_value()) << error;
    EXPECT_EQ(sam->to_port(0xBEEFu), 0xBEEFu << 8);
    EXPECT_EQ(sam->rst, BusWiring::kNoPin);
    EXPECT_EQ(sam->rd, 3u);
}

TEST(ImageWiring, AWiringNoPortCodeCouldDriveIsRefusedByName) {
    struct Case {
        const char* name;
        Board board;
        Pins pins;
        const char* says;
    };
    const Case cases[] = {
        {"missing_rd", Board::sam7x, {0, 8, 26, 27, 28, -1, -1}, "not tft32_wiring_rd"},
        {"missing_rst", Board::lpc17xx, {4, 15, 8, 9, 10, 11, -1}, "not tft32_wiring_rst"},
        {"lane_past_top", Board::lpc17xx, {25, 4, 8, 9, 10, 11, 13}, "do not fit apart"},
        {"lanes_overlap", Board::lpc17xx, {4, 8, 8, 9, 10, 11, 13}, "do not fit apart"},
        {"pin_past_port", Board::sam7x, {0, 8, 26, 27, 32, 29, -1}, "tft32_wiring_wr = 32"},
        {"pin_twice", Board::lpc17xx, {4, 15, 8, 9, 10, 11, 8}, "tft32_wiring_rst = 8"},
        {"huge_value", Board::sam7x, {0, 8, 0x80000000L, 27, 28, 29, -1}, "tft32_wiring_cs"},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<BusWiring> w = wiring_of(c.name, c.board, c.pins, error);
        EXPECT_FALSE(w.has_value()) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(std::string(c.name) + ".elf"), std::string::npos) << "names the file: " << error;
    }
}

}  // namespace
