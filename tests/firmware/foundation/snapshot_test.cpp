// tft32_snapshot in the host build: each call is a scene of the screen as it is, under the
// name the application gives (its first 64 characters), between the scenes of the pauses.
#include <gtest/gtest.h>

#include <string>

#include "sim/output/scenes.h"
#include "tests/support/board_fixture.h"

namespace {

using testing_support::BoardTest;

class Snapshot : public BoardTest {};

TEST_F(Snapshot, KeepsTheScreenUnderItsNameBesideThePauses) {
    bring_up();
    sim::output::SceneRecorder recorder(machine());
    const std::string long_name(80, 'n');
    tftlcd_fill(RED);
    tft32_snapshot("red");
    tftlcd_fill(BLUE);
    delay_ms(200);
    tftlcd_fill(GREEN);
    tft32_snapshot(long_name.c_str());
    tft32_snapshot(nullptr);

    const auto& scenes = recorder.scenes();
    ASSERT_EQ(scenes.size(), 4u);
    const struct {
        std::string name;
        std::uint64_t pause_ms;
        std::uint16_t colour;
    } expected[] = {{"red", 0, RED}, {"", 200, BLUE}, {std::string(64, 'n'), 0, GREEN}, {"", 0, GREEN}};
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scenes[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(scenes[i].name, expected[i].name);
        EXPECT_EQ(scenes[i].pause_ms, expected[i].pause_ms);
        const std::uint32_t rgb = sim::output::rgb565_to_rgb888(expected[i].colour);
        const std::uint8_t* corner = scenes[i].screen.rgb.data();
        ASSERT_FALSE(scenes[i].screen.rgb.empty());
        EXPECT_EQ((corner[0] << 16) | (corner[1] << 8) | corner[2], static_cast<int>(rgb));
    }
    EXPECT_EQ(scenes[0].stats.pixel_writes, 76800u) << "the fill before the first snapshot";
    EXPECT_EQ(scenes[3].stats.pixel_writes, 0u) << "nothing drawn between the last two";
}

}  // namespace
