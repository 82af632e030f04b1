// The GRAM bursts as the panel takes them: every pixel once, in order, whatever the count
// and however the pixels lie in memory (the bursts take aligned pairs and blocks of eight
// where they can, single pixels at the edges).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bus/bus.h"
#include "tests/support/board_fixture.h"

namespace {

using sim::panel::LogEntry;
using testing_support::BoardTest;

class Burst : public BoardTest {
protected:
    // The values of the pixel writes logged since start_log().
    std::vector<std::uint16_t> pixel_values() {
        std::vector<std::uint16_t> out;
        for (const LogEntry& e : log())
            if (e.kind == LogEntry::Kind::pixel_write) out.push_back(e.value);
        return out;
    }
    template <typename Write>
    std::vector<std::uint16_t> burst(Write write) {
        start_log();
        LCD_CS(0);
        wr_cmd(0x22);
        wr_dat_start();
        write();
        wr_dat_stop();
        return pixel_values();
    }
};

// Counts across the pass of eight, its tail of pairs and the lone pixel at either end, from
// an aligned start and from one a pixel further; values whose halves differ, so a pixel sent
// from the wrong half of its pair shows.
TEST_F(Burst, PixelRunsWriteEveryPixelOnceInOrder) {
    bring_up();
    alignas(4) unsigned short pixels[40];
    for (int i = 0; i < 40; ++i) pixels[i] = static_cast<unsigned short>(0x8001u + 0x0101u * static_cast<unsigned>(i));
    for (int offset = 0; offset < 2; ++offset) {
        for (unsigned long count = 0; count <= 37; ++count) {
            SCOPED_TRACE("offset " + std::to_string(offset) + ", count " + std::to_string(count));
            const unsigned short* first = pixels + offset;
            std::vector<std::uint16_t> ascending(first, first + count);
            std::vector<std::uint16_t> descending(ascending.rbegin(), ascending.rend());
            EXPECT_EQ(burst([&] { bus::write_ascending(first, count); }), ascending);
            EXPECT_EQ(burst([&] { bus::write_descending(first, count); }), descending);
        }
    }
}

// One value repeated: the word once and a strobe a pixel, across the pass of sixteen.
TEST_F(Burst, ARepeatedWordIsTakenOncePerStrobe) {
    bring_up();
    for (const unsigned long count : {0ul, 1ul, 2ul, 15ul, 16ul, 17ul, 33ul, 100ul}) {
        SCOPED_TRACE("count " + std::to_string(count));
        EXPECT_EQ(burst([&] { bus::write_repeated(0xA55Au, count); }), std::vector<std::uint16_t>(count, 0xA55Au));
    }
}

}  // namespace
