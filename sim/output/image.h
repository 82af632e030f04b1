// Pictures of the simulated screen: 8-bit RGB images, PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/panel/panel.h"

namespace sim::output {

// An 8-bit RGB image, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3

    Image() = default;
    Image(int w, int h, std::uint32_t fill_rgb = 0);
    void set(int x, int y, std::uint32_t rgb888);
    std::uint32_t get(int x, int y) const;
    bool operator==(const Image& other) const = default;
};

// RGB565 widened to 8 bits per channel by repeating the high bits.
constexpr std::uint32_t rgb565_to_rgb888(std::uint16_t c) {
    const std::uint32_t r5 = c >> 11, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
    const std::uint32_t r = r5 << 3 | r5 >> 2, g = g6 << 2 | g6 >> 4, b = b5 << 3 | b5 >> 2;
    return r << 16 | g << 8 | b;
}

// The 320 x 240 landscape screen a user sees: the glass, blank while the display is off.
Image screen_image(const panel::Panel& panel);
// The same, each pixel enlarged to scale x scale.
Image scaled(const Image& image, int scale);

// Writes a PNG; on failure returns false and says why in `error`.
bool write_png(const std::string& path, const Image& image, std::string& error);
bool read_png(const std::string& path, Image& image, std::string& error);

}  // namespace sim::output
