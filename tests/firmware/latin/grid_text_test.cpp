// Grid text: 16 x 24 cells on the 20 x 10 grid, read back from the panel's GRAM on an
// Ilitek and a Solomon controller, compared against the font table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/board_fixture.h"

namespace {

using sim::panel::Fault;
using sim::panel::LogEntry;
using testing_support::BoardTest;
using testing_support::first_difference;
using testing_support::controller;
using testing_support::GramPoint;

constexpr std::uint16_t kUntouched = 0x1234;
constexpr std::uint16_t kInk = 0xF800;
constexpr std::uint16_t kPaper = 0x07E0;

// Row pattern r of the glyph for `code` (bit 0 the leftmost pixel).
std::uint16_t glyph_row(unsigned char code, int r) {
    return static_cast<std::uint16_t>(Font_24x16[(code - 0x20) * 24 + r] & 0xFFFF);
}

struct Region {
    int first_x, last_x, first_y, last_y;  // GRAM cells, inclusive
    bool contains(int x, int y) const { return x >= first_x && x <= last_x && y >= first_y && y <= last_y; }
};

// The GRAM cells the grid cell with origin (x, y) covers.
Region cell_region(int x, int y) { return {y, y + 23, 304 - x, 319 - x}; }

class GridText : public BoardTest, public ::testing::WithParamInterface<const char*> {
protected:
    GridText() : BoardTest(controller(GetParam())) {}

    void SetUp() override {
        bring_up();
        paint_gram(kUntouched);
        LCD_SetTextColor(kInk);
        LCD_SetBackColor(kPaper);
        start_log();
    }

    void TearDown() override {
        for (const Fault& f : panel().faults()) ADD_FAILURE() << "panel fault: " << f.detail;
    }

    // Glyph row r lies on GRAM X = y + r, glyph bit b on GRAM Y = 319 - x - b.
    void expect_cell(int x, int y, unsigned char code, std::uint16_t ink, std::uint16_t paper) {
        int wrong = 0;
        for (int r = 0; r < 24; ++r) {
            for (int b = 0; b < 16; ++b) {
                const std::uint16_t expected = (glyph_row(code, r) >> b & 1) ? ink : paper;
                wrong += panel().gram(y + r, 319 - x - b) != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << "cell '" << code << "' at grid (" << x << ", " << y << ")";
    }

    // Cells outside every region still hold the colour painted before the test.
    int touched_outside(const std::vector<Region>& regions) {
        int n = 0;
        for (int gx = 0; gx < 240; ++gx) {
            for (int gy = 0; gy < 320; ++gy) {
                bool inside = false;
                for (const Region& r : regions) inside = inside || r.contains(gx, gy);
                n += !inside && panel().gram(gx, gy) != kUntouched;
            }
        }
        return n;
    }
};

TEST_P(GridText, FontHasInkWhereTheTestsLook) {
    const unsigned char codes[] = {'A', 'B', 'F', 'M', 'g', '&', 0x8D, 0x7E};
    for (unsigned char code : codes) {
        int inked_rows = 0;
        for (int r = 0; r < 24; ++r) inked_rows += glyph_row(code, r) != 0;
        ASSERT_GT(inked_rows, 0) << "glyph " << int(code) << " is blank";
    }
    for (int r = 0; r < 24; ++r) ASSERT_EQ(glyph_row(' ', r), 0) << "the space has ink in row " << r;
}

TEST_P(GridText, StringPlacesEachCharacterInTheNextColumn) {
    unsigned char text[] = "AB";
    LCD_DisplayString(0, 0, text);
    expect_cell(0, 0, 'A', kInk, kPaper);   // GRAM X 0-23, Y 304-319
    expect_cell(16, 0, 'B', kInk, kPaper);  // GRAM X 0-23, Y 288-303
    EXPECT_EQ(touched_outside({cell_region(0, 0), cell_region(16, 0)}), 0);
    EXPECT_EQ(gram_writes().size(), 2u * 384u);
}

TEST_P(GridText, CellsLandAtTheirLineAndColumn) {
    struct Case {
        unsigned ln, col;
        unsigned char code;
    };
    const Case cases[] = {{0, 0, 'F'}, {9, 19, 'g'}, {4, 7, '&'}, {9, 0, 0x8D}, {0, 19, 0x7E}};
    for (const Case& c : cases) {
        paint_gram(kUntouched);
        LCD_DisplayChar(c.ln, c.col, c.code);
        const int x = static_cast<int>(c.col) * 16, y = static_cast<int>(c.ln) * 24;
        expect_cell(x, y, c.code, kInk, kPaper);
        EXPECT_EQ(touched_outside({cell_region(x, y)}), 0) << c.ln << "," << c.col;
    }
}

TEST_P(GridText, CellIsOneWindowedBurstFromTheWindowsFirstCell) {
    LCD_DisplayChar(2, 3, 'F');  // origin (48, 48)
    const auto writes = register_writes();
    ASSERT_GE(writes.size(), 4u);
    using W = std::pair<std::uint16_t, std::uint16_t>;
    EXPECT_EQ(writes[0], (W{0x50, 48}));
    EXPECT_EQ(writes[1], (W{0x51, 71}));
    EXPECT_EQ(writes[2], (W{0x52, 256}));
    EXPECT_EQ(writes[3], (W{0x53, 271}));

    // 384 pixels, one after the other, the first at the window's first cell.
    std::vector<std::size_t> pixel_entries;
    for (std::size_t i = 0; i < log().size(); ++i)
        if (log()[i].kind == LogEntry::Kind::pixel_write) pixel_entries.push_back(i);
    ASSERT_EQ(pixel_entries.size(), 384u);
    EXPECT_EQ(pixel_entries.back() - pixel_entries.front(), 383u) << "the burst is interrupted";
    EXPECT_EQ(gram_writes().front(), (GramPoint{48, 256}));
    int index_writes = 0;
    for (const LogEntry& e : log()) index_writes += e.kind == LogEntry::Kind::index_write && e.value == 0x22;
    EXPECT_EQ(index_writes, 1);
}

TEST_P(GridText, EntryModeIsRestoredAfterTheCell) {
    const std::uint8_t entry_register = panel().controller().kind == sim::panel::ControllerKind::ili932x ? 0x03 : 0x11;
    const std::uint16_t before = panel().register_value(entry_register);
    LCD_DisplayChar(1, 1, 'Q');
    EXPECT_EQ(panel().register_value(entry_register), before);
    // Later pixel operations still advance along X: a fill lands where it is placed.
    paint_gram(kUntouched);
    LCD_Fill(10, 20, 13, 21, 0x001F);
    for (int y = 20; y <= 21; ++y)
        for (int x = 10; x <= 13; ++x) EXPECT_EQ(panel().gram(x, y), 0x001F) << x << "," << y;
    EXPECT_EQ(panel().gram(14, 20), kUntouched);
}

TEST_P(GridText, ClearLineFillsItsRowsOverTheFullWidth) {
    for (unsigned ln : {0u, 4u, 9u}) {
        paint_gram(kUntouched);
        LCD_ClearLn(ln);
        const Region line{static_cast<int>(ln) * 24, static_cast<int>(ln) * 24 + 23, 0, 319};
        int wrong = 0;
        for (int gx = line.first_x; gx <= line.last_x; ++gx)
            for (int gy = 0; gy < 320; ++gy) wrong += panel().gram(gx, gy) != kPaper;
        EXPECT_EQ(wrong, 0) << "line " << ln;
        EXPECT_EQ(touched_outside({line}), 0) << "line " << ln;
    }
}

TEST_P(GridText, SpaceErasesACell) {
    LCD_DisplayChar(3, 5, 'M');
    LCD_DisplayChar(3, 5, ' ');
    const Region cell = cell_region(80, 72);
    for (int gx = cell.first_x; gx <= cell.last_x; ++gx)
        for (int gy = cell.first_y; gy <= cell.last_y; ++gy) ASSERT_EQ(panel().gram(gx, gy), kPaper);
}

TEST_P(GridText, ColourChangesAffectOnlyLaterCells) {
    LCD_DisplayChar(0, 0, 'A');
    LCD_SetTextColor(0x001F);
    LCD_SetBackColor(0xFFE0);
    LCD_DisplayChar(0, 1, 'B');
    expect_cell(0, 0, 'A', kInk, kPaper);
    expect_cell(16, 0, 'B', 0x001F, 0xFFE0);
}

TEST_P(GridText, EmptyStringOnlyOpensTheFullWindow) {
    unsigned char empty[] = "";
    LCD_DisplayString(5, 5, empty);
    EXPECT_TRUE(gram_writes().empty());
    const auto writes = register_writes();
    ASSERT_GE(writes.size(), 4u);
    using W = std::pair<std::uint16_t, std::uint16_t>;
    EXPECT_EQ(writes[0], (W{0x50, 0}));
    EXPECT_EQ(writes[1], (W{0x51, 239}));
    EXPECT_EQ(writes[2], (W{0x52, 0}));
    EXPECT_EQ(writes[3], (W{0x53, 319}));
}

// A code without a glyph draws a blank cell with exactly the bus traffic of a space.
TEST_P(GridText, CodesOutsideTheFontDrawABlankCell) {
    panel().clear_log();
    LCD_DisplayChar(2, 2, ' ');
    std::vector<LogEntry> space = log();
    for (unsigned char code : {0x00, 0x1F, 0x90, 0xC8, 0xFF}) {
        paint_gram(kUntouched);
        panel().clear_log();
        LCD_DisplayChar(2, 2, code);
        EXPECT_EQ(first_difference(log(), space), "") << "code " << int(code);
        EXPECT_EQ(touched_outside({cell_region(32, 48)}), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Controllers, GridText, ::testing::Values("9325", "8989"),
                         [](const auto& info) { return std::string(info.param); });

// Off the grid, and across the clip rectangle's edge: only what lies inside is sent.
class GridTextOffGrid : public BoardTest {
protected:
    void SetUp() override {
        bring_up();
        start_log();
    }
};

TEST_F(GridTextOffGrid, CellsBeyondTheScreenSendNothing) {
    struct Case {
        unsigned ln, col;
    };
    const Case cases[] = {{0, 20}, {10, 0}, {0, 40}};
    for (const Case& c : cases) {
        panel().clear_log();
        LCD_DisplayChar(c.ln, c.col, 'A');
        EXPECT_TRUE(register_writes().empty()) << "line " << c.ln << " column " << c.col;
        EXPECT_TRUE(gram_writes().empty()) << "line " << c.ln << " column " << c.col;
    }
    for (const Fault& f : panel().faults()) EXPECT_NE(f.kind, Fault::Kind::window_outside_gram);
}

// A cell across the clip rectangle's edge sends only its part inside, in the cell's own
// words: the same screen as the whole cell drawn and then cut.
TEST_F(GridTextOffGrid, CellAcrossTheClipEdgeSendsItsPartInside) {
    LCD_SetTextColor(0xF800);
    LCD_SetBackColor(0x001F);
    LCD_DisplayChar(2, 3, 'M');
    std::vector<std::uint16_t> whole;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) whole.push_back(panel().screen(x, y));
    paint_gram(0x0841);
    // The cell covers GRAM lines 48-71 and addresses 256-271: screen columns 256-271, rows
    // 168-191. Cut it at column 260 and row 180.
    tftlcd_set_clip(260, 0, 319, 180);
    panel().clear_log();
    LCD_DisplayChar(2, 3, 'M');
    tftlcd_reset_clip();
    EXPECT_EQ(gram_writes().size(), 12u * 13);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool inside = x >= 260 && y <= 180 && x >= 256 && x <= 271 && y >= 168 && y <= 191;
            ASSERT_EQ(panel().screen(x, y), inside ? whole[static_cast<std::size_t>(y * 320 + x)] : 0x0841)
                << "(" << x << ", " << y << ")";
        }
}

}  // namespace
