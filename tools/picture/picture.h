// Pictures from PNG files as constant tables of RGB565 pixels, in the layouts the firmware's
// block and picture calls read (docs/image-formats.md): decoding (libspng), quantising to
// RGB565 (nearest, or ordered dithering), arranging for a call, and the table's C++ text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools::picture {

// A decoded picture: 8-bit RGBA, rows top to bottom.
struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4
};

// Pictures larger than this on either side are refused before they are decoded.
inline constexpr int kMaxSide = 4096;

// Decodes a PNG of any colour type and depth (palette, transparency chunk, 16-bit) to RGBA;
// nullopt with the reason in `error`.
std::optional<Rgba> decode_png(const std::vector<std::uint8_t>& file, std::string& error);

// The RGB565 pixels of `image`, rows top to bottom, each pixel first blended over
// `background` (0xRRGGBB) by its alpha. Without `dither` each channel takes the level whose
// value on the panel's PNGs (the high bits repeated into the low ones) is nearest; with it,
// one of the two levels around the value, chosen by a 4 x 4 ordered (Bayer) threshold so
// that the mean of a small area keeps the picture's shade.
std::vector<std::uint16_t> to_rgb565(const Rgba& image, bool dither, std::uint32_t background);

// The layout of a table, one per call that draws it.
enum class Format {
    bitmap,   // LCD_Bitmap: the pixels in reverse order (the grid is turned 180 degrees)
    bmp,      // LCD_Bmp: rows top first, each row right to left
    picture,  // LCD_write_pic: header (column and row bounds), rows of 240, each right to left
    frame,    // LCD_write_pic_fast: header, then the 320 x 240 screen column by column, bottom up
    rgb565,   // tftlcd_draw_image: rows top first, left to right
};
std::optional<Format> parse_format(const std::string& name);
const char* format_name(Format format);

// Where the top-left pixel of the picture shall stand on the screen (screen coordinates).
struct ScreenPosition {
    int x = 0, y = 0;
};

// A table ready to be written: its words and the call's arguments.
struct Table {
    Format format = Format::rgb565;
    int width = 0, height = 0;
    std::vector<std::uint16_t> words;  // header (picture, frame) and pixels
    ScreenPosition at;                 // where it appears (rgb565: a default for the caller)
    int call_x = 0, call_y = 0;        // the position arguments the call takes for `at`
};

// The upright pixels (rows top first, `width` x `height`) arranged for `format` to appear
// upright with their top-left at `at`; nullopt with the reason when the call cannot draw them
// there (each call's reach is in docs/image-formats.md).
std::optional<Table> arrange(const std::vector<std::uint16_t>& upright, int width, int height, Format format,
                             ScreenPosition at, std::string& error);

// The position used when none is given: the top-left the call reaches (the picture writer's
// first screen column is 80).
ScreenPosition default_position(Format format);

// The header file of `table` named `name` (a C identifier), made from `source` (a file name
// and the CRC-32 of its bytes, recorded so that a table can be checked against its picture).
std::string header_text(const Table& table, const std::string& name, const std::string& source,
                        std::uint32_t source_crc, bool dithered);

// The CRC-32 (zlib's) of `bytes`.
std::uint32_t crc32_of(const std::vector<std::uint8_t>& bytes);

// Whether `name` is a C identifier (letters, digits, _, not starting with a digit).
bool is_identifier(const std::string& name);

}  // namespace tools::picture
