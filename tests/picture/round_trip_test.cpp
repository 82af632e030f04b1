// Pictures from PNG to the panel and back: each fixture converted by tft32-picture at build
// time, compiled, drawn upright through the call of its format, captured as a PNG and read
// again must equal the fixture up to RGB565 quantisation (each channel the nearest level the
// panel can show, or with dithering one of the two levels around it), with nothing drawn
// outside the picture.
#include <gtest/gtest.h>

#include <spng.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "sim/output/image.h"
#include "tools/picture/picture.h"
#include "tables/gradient_dithered.h"
#include "tables/gradient_rgb565.h"
#include "tables/sample_bitmap.h"
#include "tables/sample_bmp.h"
#include "tables/sample_picture.h"
#include "tables/sample_rgb565.h"
#include "tables/screen_frame.h"

namespace {

constexpr std::uint16_t kUntouched = 0x0841;  // painted first: any change shows a stray pixel

std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fixture as libspng decodes it, RGBA; transparent pixels (the fixtures' alpha is 0 or
// 255) read as white, the converter's default background.
struct Original {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint32_t rgb(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(x)) * 4];
        if (p[3] == 0) return 0xFFFFFF;
        return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
    }
};

Original decode(const std::string& fixture) {
    const std::vector<std::uint8_t> bytes = file_bytes(std::string(TFT32_PICTURE_FIXTURES) + "/" + fixture);
    Original o;
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    spng_ihdr ihdr{};
    std::size_t size = 0;
    EXPECT_EQ(spng_get_ihdr(ctx, &ihdr), 0) << fixture;
    EXPECT_EQ(spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size), 0);
    o.width = static_cast<int>(ihdr.width);
    o.height = static_cast<int>(ihdr.height);
    o.rgba.resize(size);
    EXPECT_EQ(spng_decode_image(ctx, o.rgba.data(), size, SPNG_FMT_RGBA8, 0), 0);
    spng_ctx_free(ctx);
    return o;
}

// The 8-bit values the panel's PNGs show for the levels of a channel (the screenshot's own
// widening of RGB565).
std::vector<int> shown_levels(int shift, int bits) {
    std::vector<int> levels;
    for (int q = 0; q < (1 << bits); ++q)
        levels.push_back(static_cast<int>(sim::output::rgb565_to_rgb888(static_cast<std::uint16_t>(q << shift)) >>
                                          (shift == 11 ? 16 : shift == 5 ? 8 : 0) & 0xFF));
    return levels;
}

struct Channel {
    const char* name;
    int byte_shift;  // in 0xRRGGBB
    std::vector<int> levels;
};
const Channel kChannels[] = {{"red", 16, shown_levels(11, 5)}, {"green", 8, shown_levels(5, 6)},
                             {"blue", 0, shown_levels(0, 5)}};

int distance_to_nearest(const std::vector<int>& levels, int v) {
    int best = 256;
    for (int l : levels) best = std::min(best, std::abs(l - v));
    return best;
}
// Whether `shown` is one of the two levels around v (v itself when it is a level).
bool brackets(const std::vector<int>& levels, int v, int shown) {
    int below = 0, above = 255;
    for (int l : levels) {
        if (l <= v) below = std::max(below, l);
        if (l >= v) above = std::min(above, l);
    }
    return shown == below || shown == above;
}

class RoundTrip : public testing_support::BoardTest {
protected:
    RoundTrip() {
        bring_up();
        paint_gram(kUntouched);
    }
    // The screen through a PNG file and back.
    sim::output::Image screen_through_png(const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(TFT32_BINARY_DIR) / "picture-test-output";
        std::filesystem::create_directories(dir);
        const std::string path = (dir / (name + ".png")).string();
        std::string error;
        EXPECT_TRUE(sim::output::write_png(path, sim::output::screen_image(panel()), error)) << error;
        sim::output::Image back;
        EXPECT_TRUE(sim::output::read_png(path, back, error)) << error;
        return back;
    }
};

enum class Expect { nearest, dithered };

struct Case {
    const char* name;
    const char* fixture;
    void (*draw)();
    int x, y;  // where the picture's top-left shall appear
    Expect expect;
};

const Case kCases[] = {
    {"bitmap", "sample.png", [] { draw_sample_bitmap(); }, 40, 30, Expect::nearest},
    {"bmp", "sample.png", [] { draw_sample_bmp(); }, 283, 217, Expect::nearest},
    {"picture", "sample.png", [] { draw_sample_picture(); }, 90, 110, Expect::nearest},
    {"rgb565", "sample.png", [] { draw_sample_rgb565(150, 7); }, 150, 7, Expect::nearest},
    {"frame", "screen.png", [] { draw_screen_frame(); }, 0, 0, Expect::nearest},
    {"rgb565 gradient", "gradient.png", [] { draw_gradient_rgb565(3, 200); }, 3, 200, Expect::nearest},
    {"rgb565 dithered", "gradient.png", [] { draw_gradient_dithered(250, 0); }, 250, 0, Expect::dithered},
};

TEST_F(RoundTrip, EveryFormatComesBackUprightUpToQuantisation) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        paint_gram(kUntouched);
        c.draw();
        const sim::output::Image shown = screen_through_png(c.name);
        const Original original = decode(c.fixture);
        int wrong = 0, stray = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const bool inside = x >= c.x && x < c.x + original.width && y >= c.y && y < c.y + original.height;
                if (!inside) {
                    stray += shown.get(x, y) != sim::output::rgb565_to_rgb888(kUntouched);
                    continue;
                }
                const std::uint32_t want = original.rgb(x - c.x, y - c.y), got = shown.get(x, y);
                for (const Channel& ch : kChannels) {
                    const int v = static_cast<int>(want >> ch.byte_shift & 0xFF);
                    const int s = static_cast<int>(got >> ch.byte_shift & 0xFF);
                    const bool ok = c.expect == Expect::nearest ? std::abs(s - v) == distance_to_nearest(ch.levels, v)
                                                                : brackets(ch.levels, v, s);
                    if (!ok && ++wrong <= 5)
                        ADD_FAILURE() << "picture pixel (" << x - c.x << ", " << y - c.y << ") " << ch.name << ": shows "
                                      << s << " for " << v;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(stray, 0) << "pixels changed outside the picture";
    }
}

// The dither's own pattern keeps the shade of each flat 4 x 4 cell of the gradient: the cell's
// mean on the panel stays within a level's sixteenth-step rounding of the fixture's shade,
// where the nearest level alone is off by up to half a step.
TEST_F(RoundTrip, DitheringKeepsTheShadeOfEachCell) {
    const Original original = decode("gradient.png");
    double worst_dithered = 0, worst_nearest = 0;
    for (const bool dithered : {true, false}) {
        paint_gram(kUntouched);
        if (dithered) draw_gradient_dithered(0, 0); else draw_gradient_rgb565(0, 0);
        const sim::output::Image shown = screen_through_png(dithered ? "gradient-dithered" : "gradient-nearest");
        for (int cy = 0; cy < original.height; cy += 4) {
            for (int cx = 0; cx < original.width; cx += 4) {
                for (const Channel& ch : kChannels) {
                    double sum = 0;
                    for (int y = cy; y < cy + 4; ++y)
                        for (int x = cx; x < cx + 4; ++x) sum += static_cast<double>(shown.get(x, y) >> ch.byte_shift & 0xFF);
                    const double error = std::fabs(sum / 16 - static_cast<double>(original.rgb(cx, cy) >> ch.byte_shift & 0xFF));
                    double& worst = dithered ? worst_dithered : worst_nearest;
                    worst = std::max(worst, error);
                }
            }
        }
    }
    EXPECT_LE(worst_dithered, 0.75);
    EXPECT_GE(worst_nearest, 3.0) << "the fixture's shades should fall between the levels";
}

// The compiled tables are the converter's own arrangement of the fixture, word for word.
TEST(PictureTables, CompiledTablesAreTheConvertersArrangement) {
    using tools::picture::Format;
    struct Table {
        const char* fixture;
        Format format;
        tools::picture::ScreenPosition at;
        bool dither;
        const unsigned short* words;
        std::size_t count;
    };
    const Table tables[] = {
        {"sample.png", Format::bitmap, {40, 30}, false, sample_bitmap, std::size(sample_bitmap)},
        {"sample.png", Format::bmp, {283, 217}, false, sample_bmp, std::size(sample_bmp)},
        {"sample.png", Format::picture, {90, 110}, false, sample_picture, std::size(sample_picture)},
        {"sample.png", Format::rgb565, {0, 0}, false, sample_rgb565, std::size(sample_rgb565)},
        {"screen.png", Format::frame, {0, 0}, false, screen_frame, std::size(screen_frame)},
        {"gradient.png", Format::rgb565, {0, 0}, true, gradient_dithered, std::size(gradient_dithered)},
    };
    for (const Table& t : tables) {
        std::string error;
        const auto bytes = file_bytes(std::string(TFT32_PICTURE_FIXTURES) + "/" + t.fixture);
        const auto image = tools::picture::decode_png(bytes, error);
        ASSERT_TRUE(image) << error;
        const auto arranged = tools::picture::arrange(tools::picture::to_rgb565(*image, t.dither, 0xFFFFFF),
                                                      image->width, image->height, t.format, t.at, error);
        ASSERT_TRUE(arranged) << error;
        EXPECT_EQ(std::vector<std::uint16_t>(t.words, t.words + t.count), arranged->words)
            << tools::picture::format_name(t.format);
    }
    static_assert(sample_bitmap_width == 37 && sample_bitmap_height == 23);
    static_assert(std::size(sample_picture) == 2 + 23 * 240, "a header and rows of 240");
    static_assert(std::size(screen_frame) == 2 + 320 * 240, "a header and the whole screen");
}

}  // namespace
