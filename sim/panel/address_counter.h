// The controller's GRAM address counter: where the next pixel goes, and how it moves through
// the window after each pixel as the entry mode says.
#pragma once

#include <cstdint>

namespace sim::panel {

constexpr int kLastX = 239;  // horizontal GRAM addresses 0-239
constexpr int kLastY = 319;  // vertical GRAM addresses 0-319
constexpr std::uint16_t kHorizontalMask = 0xFF;
constexpr std::uint16_t kVerticalMask = 0x1FF;

// Entry-mode bits, at the same places in the ILI932x R03h and the SSD128x R11h.
constexpr std::uint16_t ENTRY_ID0 = 1u << 4;  // horizontal address increments
constexpr std::uint16_t ENTRY_ID1 = 1u << 5;  // vertical address increments
constexpr std::uint16_t ENTRY_AM = 1u << 3;   // vertical first

// The window, in GRAM addresses, ends included.
struct Window {
    int hsa, hea, vsa, vea;
    bool contains(int x, int y) const { return x >= hsa && x <= hea && y >= vsa && y <= vea; }
    bool inside_gram() const { return hsa <= hea && vsa <= vea && hea <= kLastX && vea <= kLastY; }
};

class AddressCounter {
public:
    int x() const { return x_; }
    int y() const { return y_; }
    // The GRAM address registers: only their address bits count.
    void set_x(std::uint16_t value) { x_ = value & kHorizontalMask; }
    void set_y(std::uint16_t value) { y_ = value & kVerticalMask; }
    void reset() { x_ = y_ = 0; }

    // One step after a pixel: along the first axis of the entry mode; at the window's edge
    // back to its opposite edge, and one step along the other axis. From outside the window
    // the next step goes to the window's edge in the direction of travel, as a wrap does.
    void advance(const Window& w, std::uint16_t entry_mode) {
        const bool x_up = (entry_mode & ENTRY_ID0) != 0;
        const bool y_up = (entry_mode & ENTRY_ID1) != 0;
        if ((entry_mode & ENTRY_AM) == 0) {
            if (step(x_, w.hsa, w.hea, x_up)) step(y_, w.vsa, w.vea, y_up);
        } else {
            if (step(y_, w.vsa, w.vea, y_up)) step(x_, w.hsa, w.hea, x_up);
        }
    }

private:
    // One step of one address along its axis; returns true when it wrapped to the opposite
    // edge (the other axis then moves).
    static bool step(int& address, int first, int last, bool increment) {
        if (increment) {
            if (address >= first && address < last) {
                ++address;
                return false;
            }
            address = first;
            return true;
        }
        if (address > first && address <= last) {
            --address;
            return false;
        }
        address = last;
        return true;
    }

    int x_ = 0, y_ = 0;
};

}  // namespace sim::panel
