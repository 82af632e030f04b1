// The showcase's ellipse runs off the bottom of the screen. Before drawing was clipped, the
// outline's points below row 255 came back at the top through the 8-bit GRAM line
// (239 - y), leaving a stray arc in the first rows. tests/golden/unclipped/ellipse-scene.png
// is that scene as it was then; the scene's reference now differs from it by exactly those
// wrapped points, and nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "board/host/host.h"
#include "sim/output/image.h"
#include "tests/firmware/graphics/reference_shapes.h"
#include "types.h"

namespace {

using Point = std::pair<int, int>;

constexpr std::uint32_t rgb888(std::uint16_t c) {
    const std::uint32_t r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Where each point of the shape off the screen landed when the pixel write only cut it to
// the controller's widths: GRAM line (239 - y) in 8 bits, address x in the 9 bits the
// controller keeps; a cell outside the 240 x 320 GRAM was dropped.
struct WrappedPoints {
    std::set<Point> landed;
    void plot(std::int64_t x, std::int64_t y, std::uint16_t) {
        if (x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT) return;
        const unsigned line = (239u - static_cast<unsigned>(y)) & 0xFFu;
        const unsigned address = static_cast<unsigned>(x) & 0x1FFu;
        if (line > 239 || address > 319) return;
        landed.insert({static_cast<int>(address), 239 - static_cast<int>(line)});
    }
};

TEST(ClippedEllipse, TheSceneLosesExactlyThePointsThatWrappedOntoTheScreen) {
    const std::filesystem::path golden = std::filesystem::path(TFT32_SOURCE_DIR) / "tests" / "golden";
    sim::output::Image before, now;
    std::string error;
    ASSERT_TRUE(sim::output::read_png((golden / "unclipped" / "ellipse-scene.png").string(), before, error)) << error;
    ASSERT_TRUE(sim::output::read_png((golden / sim::board_name(host_board()) / "scene-10.png").string(), now, error))
        << error;

    // The scene's one shape, as the showcase draws it.
    WrappedPoints wrapped;
    reference::ref_ellipse(wrapped, 150, 160, 50, 100, true, DARK_RED);
    ASSERT_FALSE(wrapped.landed.empty());
    for (const auto& [x, y] : wrapped.landed) EXPECT_LE(y, 4) << "(" << x << ", " << y << ") lands in the first rows";

    // Old = new with the wrapped points painted in the ellipse's colour.
    sim::output::Image expected_before = now;
    for (const auto& [x, y] : wrapped.landed) expected_before.set(x, y, rgb888(DARK_RED));
    int differing = 0, lost = 0;
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x) {
            EXPECT_EQ(before.get(x, y), expected_before.get(x, y)) << "(" << x << ", " << y << ")";
            differing += before.get(x, y) != now.get(x, y);
            lost += wrapped.landed.count({x, y}) != 0 && now.get(x, y) != rgb888(DARK_RED);
        }
    EXPECT_EQ(differing, lost);
    EXPECT_GT(differing, 0) << "the reference changed";
}

}  // namespace
