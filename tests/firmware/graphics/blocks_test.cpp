// Bar graphs, bitmaps, pictures and the test pattern as the panel sees them: the window
// and address they set, the order of their pixels, and where the pixels land.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "board/host/demo_runner.h"
#include "tests/firmware/graphics/graphics_fixture.h"

namespace {

using namespace graphics_test;
using RegisterWrites = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

constexpr std::uint16_t kText = 0x07E0;
constexpr std::uint16_t kBack = 0x001F;

// A row-major pixel array of w x h distinct colours, passed as bytes the way callers do.
struct PixelArray {
    int w, h;
    std::vector<std::uint16_t> pixels;
    PixelArray(int width, int height) : w(width), h(height), pixels(static_cast<std::size_t>(width * height)) {
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint16_t>(0x1000 + 37 * i);
    }
    std::uint16_t at(int row, int column) const { return pixels[static_cast<std::size_t>(row * w + column)]; }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(pixels.data()); }
};

// A picture image: width and height words, then rows of 240 pixels.
std::vector<unsigned short> picture(unsigned short width, unsigned short height) {
    std::vector<unsigned short> image(2 + 76800);
    image[0] = width;
    image[1] = height;
    for (std::size_t i = 2; i < image.size(); ++i) image[i] = static_cast<unsigned short>(i * 2654435761u >> 16);
    return image;
}

class Blocks : public Graphics {
protected:
    Blocks() = default;
    explicit Blocks(sim::panel::ControllerChoice choice) : Graphics(choice) {}

    void SetUp() override {
        Graphics::SetUp();
        saved_text_ = TextColor;
        saved_back_ = BackColor;
        LCD_SetTextColor(kText);
        LCD_SetBackColor(kBack);
        panel().clear_log();
    }
    void TearDown() override {
        LCD_SetTextColor(saved_text_);
        LCD_SetBackColor(saved_back_);
    }

    int gram_cells_not_background() {
        int n = 0;
        for (int y = 0; y < sim::panel::Panel::kGramHeight; ++y)
            for (int x = 0; x < sim::panel::Panel::kGramWidth; ++x) n += panel().gram(x, y) != kBackground;
        return n;
    }

private:
    unsigned short saved_text_ = 0, saved_back_ = 0;
};

// ---- bar graph ----

TEST_F(Blocks, BarGraphSetsAOneLineWindowAndFillsItsBar) {
    LCD_Bargraph(120, 140, 11, 21, 1024);
    const RegisterWrites writes = register_writes();
    ASSERT_GE(writes.size(), 6u);
    const RegisterWrites set_up = {{0x50, 140}, {0x51, 163}, {0x52, 189}, {0x53, 199}, {0x20, 140}, {0x21, 189}};
    EXPECT_EQ(RegisterWrites(writes.begin(), writes.begin() + 6), set_up) << "window, then the address";
    const std::vector<std::uint16_t> values = pixel_values();
    EXPECT_EQ(values, std::vector<std::uint16_t>(231, kText));
    ASSERT_FALSE(gram_writes().empty());
    EXPECT_EQ(gram_writes()[0], (GramPoint{140, 189}));
    for (int line = 140; line < 161; ++line)
        for (int column = 189; column <= 199; ++column) ASSERT_EQ(panel().gram(line, column), kText);
    EXPECT_EQ(gram_cells_not_background(), 231);
}

TEST_F(Blocks, BarGraphSplitsAtItsValue) {
    struct Case {
        unsigned w, h, val;
        int filled;  // columns in TextColor
    };
    const Case cases[] = {{10, 3, 512, 5}, {10, 2, 0, 0}, {10, 2, 1024, 10}, {16, 4, 700, 10}, {7, 24, 100, 0}};
    const unsigned x = 30, y = 50;
    for (const Case& c : cases) {
        paint_gram(kBackground);
        panel().clear_log();
        LCD_Bargraph(x, y, c.w, c.h, c.val);
        EXPECT_EQ(register_writes()[1], (std::pair<std::uint16_t, std::uint16_t>{0x51, y + 23}))
            << "one grid-text line whatever h is";
        // Each line goes from the bar's last column to its first.
        std::vector<std::uint16_t> line;
        for (int j = static_cast<int>(c.w) - 1; j >= 0; --j) line.push_back(j < c.filled ? kText : kBack);
        std::vector<std::uint16_t> expected;
        for (unsigned i = 0; i < c.h; ++i) expected.insert(expected.end(), line.begin(), line.end());
        EXPECT_EQ(pixel_values(), expected) << "w " << c.w << " val " << c.val;
        for (unsigned i = 0; i < c.h; ++i)
            for (int j = 0; j < static_cast<int>(c.w); ++j)
                EXPECT_EQ(panel().gram(static_cast<int>(y + i), 319 - static_cast<int>(x) - j),
                          j < c.filled ? kText : kBack)
                    << "line " << i << " column " << j;
    }
}

TEST_F(Blocks, BarGraphOfNoWidthSendsNoPixels) {
    LCD_Bargraph(30, 50, 0, 5, 1024);
    EXPECT_TRUE(pixel_values().empty());
}

// ---- bitmaps ----

// Both open the window of the 2x2 block at (100, 60) and set the address at its corner;
// LCD_Bitmap then sends each row from its last pixel, LCD_Bmp the whole array backwards.
TEST_F(Blocks, BitmapsSendTheirPixelsInTheirOwnOrder) {
    struct Case {
        const char* name;
        void (*draw)(unsigned int, unsigned int, unsigned int, unsigned int, unsigned char*);
        std::vector<std::pair<int, int>> order;  // (row, column) of each pixel sent
    };
    const Case cases[] = {
        {"LCD_Bitmap", LCD_Bitmap, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
        {"LCD_Bmp", LCD_Bmp, {{1, 1}, {1, 0}, {0, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel().clear_log();
        PixelArray pixels(2, 2);
        c.draw(100, 60, 2, 2, pixels.bytes());
        std::vector<std::uint16_t> expected;
        for (const auto& [row, column] : c.order) expected.push_back(pixels.at(row, column));
        EXPECT_EQ(pixel_values(), expected);
        const RegisterWrites writes = register_writes();
        ASSERT_GE(writes.size(), 6u);
        const RegisterWrites set_up = {{0x50, 60}, {0x51, 61}, {0x52, 218}, {0x53, 219}, {0x20, 60}, {0x21, 218}};
        EXPECT_EQ(RegisterWrites(writes.begin(), writes.begin() + 6), set_up);
    }
}

// The window blocks land as placed on every controller the firmware programs: line i on
// horizontal address y + i, the pixel for grid column x + m on vertical address 319 - x - m,
// which on the screen is the picture turned half a turn.
class BlockPlacement : public Blocks, public ::testing::WithParamInterface<const char*> {
protected:
    BlockPlacement() : Blocks(testing_support::controller(GetParam())) {}

    std::uint16_t entry_mode() {
        if (panel().controller().kind == sim::panel::ControllerKind::command_set) return panel().memory_access_control();
        const bool ssd = panel().controller().kind == sim::panel::ControllerKind::ssd128x;
        return panel().register_value(ssd ? 0x11 : 0x03);
    }
    void expect_no_window_faults() {
        for (const sim::panel::Fault& f : panel().faults()) {
            EXPECT_NE(f.kind, sim::panel::Fault::Kind::address_outside_window) << f.detail;
            EXPECT_NE(f.kind, sim::panel::Fault::Kind::window_outside_gram) << f.detail;
        }
    }
};

TEST_P(BlockPlacement, BitmapStandsAsStoredInTheGrid) {
    const std::uint16_t programmed_entry = entry_mode();
    PixelArray bitmap(17, 9);
    const int x = 30, y = 40;
    LCD_Bitmap(x, y, 17, 9, bitmap.bytes());
    for (int i = 0; i < bitmap.h; ++i)
        for (int m = 0; m < bitmap.w; ++m) {
            ASSERT_EQ(panel().gram(y + i, 319 - x - m), bitmap.at(i, m)) << "row " << i << " pixel " << m;
            ASSERT_EQ(panel().screen(319 - (x + m), 239 - (y + i)), bitmap.at(i, m)) << "row " << i << " pixel " << m;
        }
    EXPECT_EQ(gram_cells_not_background(), 17 * 9);
    EXPECT_EQ(entry_mode(), programmed_entry) << "the entry mode is put back after the burst";
    expect_no_window_faults();
}

TEST_P(BlockPlacement, BmpRowsStoredBottomFirstStandUpright) {
    PixelArray bmp(17, 9);
    const int x = 200, y = 100;
    LCD_Bmp(x, y, 17, 9, bmp.bytes());
    for (int r = 0; r < bmp.h; ++r)
        for (int m = 0; m < bmp.w; ++m)
            ASSERT_EQ(panel().gram(y + bmp.h - 1 - r, 319 - x - m), bmp.at(r, m)) << "row " << r << " pixel " << m;
    EXPECT_EQ(gram_cells_not_background(), 17 * 9);
    expect_no_window_faults();
}

TEST_P(BlockPlacement, BmpOfTheFlippedArrayMatchesTheBitmap) {
    PixelArray top_first(6, 5);
    PixelArray bottom_first(6, 5);
    for (int r = 0; r < 5; ++r)
        for (int m = 0; m < 6; ++m) bottom_first.pixels[static_cast<std::size_t>(r * 6 + m)] = top_first.at(4 - r, m);
    LCD_Bitmap(10, 20, 6, 5, top_first.bytes());
    const std::vector<std::uint16_t> from_bitmap = pixel_values();
    panel().clear_log();
    LCD_Bmp(10, 20, 6, 5, bottom_first.bytes());
    EXPECT_EQ(pixel_values(), from_bitmap);
}

TEST_P(BlockPlacement, BarGraphFillsFromItsFirstColumn) {
    const std::uint16_t programmed_entry = entry_mode();
    const int x = 100, y = 200, w = 40, h = 12;
    LCD_Bargraph(x, y, w, h, 256);  // a quarter: columns x to x + 9
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            ASSERT_EQ(panel().gram(y + i, 319 - x - j), j < 10 ? kText : kBack) << "line " << i << " column " << j;
    EXPECT_EQ(gram_cells_not_background(), w * h);
    EXPECT_EQ(entry_mode(), programmed_entry);
    expect_no_window_faults();
}

INSTANTIATE_TEST_SUITE_P(Controllers, BlockPlacement, ::testing::Values("9325", "9320", "8989", "8999", "9341", "7789"));

// A controller the driver never programmed has no entry mode the driver knows: its blocks
// write no entry-mode register at all (R03h is the Ilitek one, R11h the Solomon one), on a
// chip that answers like neither family and on one that answers like the SSD family.
class UnprogrammedBlocks : public Blocks, public ::testing::WithParamInterface<const char*> {
protected:
    UnprogrammedBlocks() : Blocks(testing_support::controller(GetParam())) {}
};

TEST_P(UnprogrammedBlocks, WriteNoEntryMode) {
    ASSERT_FALSE(controller_programmed(DeviceCode));
    PixelArray bitmap(5, 3);
    LCD_Bitmap(10, 20, bitmap.w, bitmap.h, bitmap.bytes());
    LCD_Bargraph(10, 40, 6, 4, 100);
    LCD_DisplayChar(2, 3, 'A');
    const RegisterWrites writes = register_writes();
    ASSERT_FALSE(writes.empty());
    for (const auto& [reg, value] : writes) {
        EXPECT_NE(reg, 0x03) << "entry mode 0x" << std::hex << value << " written to R03h";
        EXPECT_NE(reg, 0x11) << "entry mode 0x" << std::hex << value << " written to R11h";
    }
}

INSTANTIATE_TEST_SUITE_P(Controllers, UnprogrammedBlocks, ::testing::Values("9919", "1234"));

// ---- pictures ----

TEST_F(Blocks, PictureOfTheFullScreenWritesEveryPixel) {
    const std::vector<unsigned short> image = picture(240, 320);
    panel().set_logging(false);
    const std::uint64_t before = pixel_strobes();
    LCD_write_pic(0, 0, image.data());
    EXPECT_EQ(pixel_strobes() - before, 240u * 240) << "the rows from 240 on lie below the screen";
    // Image column x goes to screen column 319 - x, row y to row y. The rows below the
    // screen are cut off, so none wraps onto the top.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) ASSERT_EQ(panel().screen(319 - x, y), image[2 + y * 240 + x]) << x << "," << y;
    for (int y = 0; y < 240; ++y)
        for (int column = 0; column < 80; ++column) ASSERT_EQ(panel().screen(column, y), kBackground);
}

TEST_F(Blocks, PictureHeaderBoundsTheCountersNotTheOffsets) {
    const std::vector<unsigned short> image = picture(10, 6);
    LCD_write_pic(4, 2, image.data());
    Points expected_points;
    std::vector<std::uint16_t> expected_values;
    for (int y = 2; y < 6; ++y)
        for (int x = 4; x < 10; ++x) {
            expected_points.emplace_back(319 - x, y);
            expected_values.push_back(image[static_cast<std::size_t>(2 + (y - 2) * 240 + (x - 4))]);
        }
    EXPECT_EQ(screen_points(), expected_points);
    EXPECT_EQ(pixel_values(), expected_values);
    EXPECT_EQ(TextColor, expected_values.back()) << "TextColor keeps the last pixel's colour";
}

TEST_F(Blocks, PictureOutsideItsBoundsDrawsNothing) {
    struct Case {
        unsigned short width, height;
        int x0, y0;
    };
    const Case cases[] = {
        {10, 10, 10, 0},   // x0 at the width
        {300, 10, 240, 0}, // x0 past the GRAM's columns
        {10, 10, 0, 10},   // y0 at the height
        {10, 400, 0, 320}, // y0 past the GRAM's rows
        {10, 10, -1, 0},   // negative positions are huge as unsigned
        {10, 10, 0, -1},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned short> image = picture(c.width, c.height);
        LCD_write_pic(c.x0, c.y0, image.data());
        EXPECT_TRUE(pixel_values().empty()) << c.width << "x" << c.height << " at " << c.x0 << "," << c.y0;
    }
}

TEST_F(Blocks, FastPictureFillsTheGramInAddressOrderWhateverItsHeaderSays) {
    const std::vector<unsigned short> image = picture(1, 1);
    LCD_write_pic_fast(50, 60, image.data());
    const RegisterWrites writes = register_writes();
    const RegisterWrites set_up = {{0x50, 0}, {0x51, 0xEF}, {0x52, 0}, {0x53, 0x13F}, {0x20, 0}, {0x21, 0}};
    ASSERT_GE(writes.size(), 6u);
    EXPECT_EQ(RegisterWrites(writes.begin(), writes.begin() + 6), set_up);
    EXPECT_EQ(pixel_values().size(), 76800u);
    for (int i = 0; i < 76800; ++i)
        ASSERT_EQ(panel().gram(i % 240, i / 240), image[static_cast<std::size_t>(2 + i)]) << "frame pixel " << i;
}

// ---- test pattern ----

TEST_F(Blocks, PatternPaintsTwoRampsRowByRowFromColumn239) {
    tftlcd_pattern();
    const std::vector<std::uint16_t> values = pixel_values();
    const Points addressed = addressed_screen_points();
    // The rows of the lower band past 239 lie below the screen: cut off, not wrapped.
    ASSERT_EQ(values.size(), 240u * 240);
    // The a-th column of row b is write number b * 240 + (239 - a).
    const auto write_of = [](int a, int b) { return static_cast<std::size_t>(b * 240 + (239 - a)); };
    EXPECT_EQ(addressed.front(), (Point{239, 0}));
    EXPECT_EQ(values.front(), 0x0000);
    struct Named {
        int a, b;
        std::uint16_t color;
    };
    const Named named[] = {{0, 0, 0xF800}, {0, 159, 0x07E0}, {0, 160, 0x07E0}, {120, 80, 0x39E0}, {120, 200, 0x02E3}};
    for (const Named& n : named) EXPECT_EQ(values[write_of(n.a, n.b)], n.color) << n.a << "," << n.b;
    for (int b = 0; b < 240; ++b) {
        for (int a = 0; a < 240; ++a) {
            const std::size_t i = write_of(a, b);
            ASSERT_EQ(addressed[i], (Point{a, b})) << a << "," << b;
            if (a == 239) {
                ASSERT_EQ(values[i], 0x0000) << "column 239 is black, row " << b;
            }
            // No blue in the upper band, no red in the lower one.
            ASSERT_EQ(values[i] & (b < 160 ? 0x001F : 0xF800), 0) << a << "," << b;
        }
    }
}

}  // namespace
