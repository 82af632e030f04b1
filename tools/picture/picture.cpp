#include "tools/picture/picture.h"

#include <spng.h>
#include <zlib.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <memory>

namespace tools::picture {
namespace {

constexpr int kScreenWidth = 320, kScreenHeight = 240;
constexpr int kPictureStride = 240;   // the picture writer's row stride
constexpr int kPictureFirstColumn = 80;  // its column counter stays below 240: screen column 319 - counter

// A channel of `bits` bits widened to 8 as the panel's PNGs show it: the high bits repeated.
constexpr int widened(int level, int bits) { return level << (8 - bits) | level >> (2 * bits - 8); }
static_assert(widened(31, 5) == 255 && widened(63, 6) == 255 && widened(0, 5) == 0);

// For each 8-bit value, the level below or at it (the highest whose widened value is <= v).
struct Levels {
    std::array<std::uint8_t, 256> floor{};
    int bits = 0;
    explicit constexpr Levels(int b) : bits(b) {
        int level = 0;
        for (int v = 0; v < 256; ++v) {
            while (level + 1 < (1 << b) && widened(level + 1, b) <= v) ++level;
            floor[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(level);
        }
    }
    int nearest(int v) const {
        const int low = floor[static_cast<std::size_t>(v)];
        if (low + 1 >= (1 << bits)) return low;
        return v - widened(low, bits) <= widened(low + 1, bits) - v ? low : low + 1;
    }
    // The level above with a threshold of (2t + 1) / 32 of the step, t in 0-15.
    int dithered(int v, int threshold) const {
        const int low = floor[static_cast<std::size_t>(v)];
        if (low + 1 >= (1 << bits)) return low;
        const int step = widened(low + 1, bits) - widened(low, bits);
        return (v - widened(low, bits)) * 32 > (2 * threshold + 1) * step ? low + 1 : low;
    }
};
constexpr Levels kFiveBits(5), kSixBits(6);

// The 4 x 4 Bayer matrix: thresholds 0-15 spread so that any 2 x 2 block has four apart.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct SpngContext {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};

std::string hex4(std::uint16_t w) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", w);
    return buf;
}

}  // namespace

std::optional<Rgba> decode_png(const std::vector<std::uint8_t>& file, std::string& error) {
    std::unique_ptr<spng_ctx, SpngContext> ctx(spng_ctx_new(0));
    if (!ctx) {
        error = "out of memory";
        return std::nullopt;
    }
    // Bounds on what a hostile file can make the decoder allocate.
    spng_set_image_limits(ctx.get(), kMaxSide, kMaxSide);
    spng_set_chunk_limits(ctx.get(), 1u << 24, 1u << 26);
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    int status = spng_set_png_buffer(ctx.get(), file.data(), file.size());
    spng_ihdr ihdr{};
    if (status == 0) status = spng_get_ihdr(ctx.get(), &ihdr);
    std::size_t size = 0;
    if (status == 0) status = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    Rgba image;
    if (status == 0) {
        image.width = static_cast<int>(ihdr.width);
        image.height = static_cast<int>(ihdr.height);
        image.pixels.resize(size);
        status = spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    if (status != 0) {
        error = std::string("not a PNG libspng can read: ") + spng_strerror(status);
        return std::nullopt;
    }
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        error = "the decoded size does not match the picture's";
        return std::nullopt;
    }
    return image;
}

std::vector<std::uint16_t> to_rgb565(const Rgba& image, bool dither, std::uint32_t background) {
    std::vector<std::uint16_t> out(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    const int back[3] = {static_cast<int>(background >> 16 & 0xFF), static_cast<int>(background >> 8 & 0xFF),
                         static_cast<int>(background & 0xFF)};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                  static_cast<std::size_t>(x);
            const std::uint8_t* p = &image.pixels[i * 4];
            int c[3];
            for (int k = 0; k < 3; ++k) c[k] = (p[k] * p[3] + back[k] * (255 - p[3]) + 127) / 255;
            const int t = kBayer[y & 3][x & 3];
            const int r = dither ? kFiveBits.dithered(c[0], t) : kFiveBits.nearest(c[0]);
            const int g = dither ? kSixBits.dithered(c[1], t) : kSixBits.nearest(c[1]);
            const int b = dither ? kFiveBits.dithered(c[2], t) : kFiveBits.nearest(c[2]);
            out[i] = static_cast<std::uint16_t>(r << 11 | g << 5 | b);
        }
    }
    return out;
}

std::optional<Format> parse_format(const std::string& name) {
    for (Format f : {Format::bitmap, Format::bmp, Format::picture, Format::frame, Format::rgb565})
        if (name == format_name(f)) return f;
    return std::nullopt;
}

const char* format_name(Format format) {
    switch (format) {
        case Format::bitmap: return "bitmap";
        case Format::bmp: return "bmp";
        case Format::picture: return "picture";
        case Format::frame: return "frame";
        case Format::rgb565: return "rgb565";
    }
    return "?";
}

ScreenPosition default_position(Format format) {
    return format == Format::picture ? ScreenPosition{kPictureFirstColumn, 0} : ScreenPosition{0, 0};
}

std::optional<Table> arrange(const std::vector<std::uint16_t>& upright, int width, int height, Format format,
                             ScreenPosition at, std::string& error) {
    if (width <= 0 || height <= 0 || upright.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        error = "the picture has no pixels";
        return std::nullopt;
    }
    const auto pixel = [&](int x, int y) {
        return upright[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    };
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    const std::string where = std::to_string(at.x) + "," + std::to_string(at.y);
    // Every format but rgb565 (drawn clipped at run time) must lie wholly on the screen.
    if (format != Format::rgb565 &&
        (at.x < 0 || at.y < 0 || at.x > kScreenWidth - width || at.y > kScreenHeight - height)) {
        error = "a " + size + " picture at " + where + " does not lie wholly on the 320 x 240 screen, which " +
                format_name(format) + " tables need";
        return std::nullopt;
    }
    Table t;
    t.format = format;
    t.width = width;
    t.height = height;
    t.at = at;
    switch (format) {
        case Format::bitmap:
            // Grid coordinates are the screen turned 180 degrees: the block's grid corner is
            // the picture's bottom-right, and its pixels run backwards.
            t.words.assign(upright.rbegin(), upright.rend());
            t.call_x = kScreenWidth - at.x - width;
            t.call_y = kScreenHeight - at.y - height;
            break;
        case Format::bmp:
            for (int y = 0; y < height; ++y)
                for (int x = width - 1; x >= 0; --x) t.words.push_back(pixel(x, y));
            t.call_x = kScreenWidth - at.x - width;
            t.call_y = kScreenHeight - at.y - height;
            break;
        case Format::picture: {
            // The writer puts stored column m at screen column 319 - (x0 + m), row r at y0 + r,
            // and bounds its absolute counters by the header: x0 + m < min(header, 240).
            const int x0 = kScreenWidth - at.x - width;
            if (x0 + width > kPictureStride) {
                error = "LCD_write_pic reaches screen columns 80-319 only: a " + size + " picture at " + where +
                        " starts left of column 80";
                return std::nullopt;
            }
            t.words = {static_cast<std::uint16_t>(x0 + width), static_cast<std::uint16_t>(at.y + height)};
            for (int y = 0; y < height; ++y) {
                for (int m = 0; m < kPictureStride; ++m) t.words.push_back(m < width ? pixel(width - 1 - m, y) : 0);
            }
            t.call_x = x0;
            t.call_y = at.y;
            break;
        }
        case Format::frame:
            // The whole GRAM in address order: frame pixel i is screen column i / 240, row
            // 239 - i % 240.
            if (width != kScreenWidth || height != kScreenHeight || at.x != 0 || at.y != 0) {
                error = "LCD_write_pic_fast fills the whole screen: the picture must be 320 x 240 at 0,0, not " +
                        size + " at " + where;
                return std::nullopt;
            }
            t.words = {kPictureStride, kScreenWidth};
            for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
                t.words.push_back(pixel(i / kScreenHeight, kScreenHeight - 1 - i % kScreenHeight));
            break;
        case Format::rgb565:
            t.words = upright;
            t.call_x = at.x;
            t.call_y = at.y;
            break;
    }
    return t;
}

std::string header_text(const Table& table, const std::string& name, const std::string& source,
                        std::uint32_t source_crc, bool dithered) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "0x%08X", static_cast<unsigned>(source_crc));
    const std::string w = std::to_string(table.width), h = std::to_string(table.height);
    const std::string x = std::to_string(table.call_x), y = std::to_string(table.call_y);
    std::string call, include = "graphics/blocks.h";
    const std::string bytes = "const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(" + name + "))";
    switch (table.format) {
        case Format::bitmap: call = "LCD_Bitmap(" + x + ", " + y + ", " + w + ", " + h + ", " + bytes + ")"; break;
        case Format::bmp: call = "LCD_Bmp(" + x + ", " + y + ", " + w + ", " + h + ", " + bytes + ")"; break;
        case Format::picture: call = "LCD_write_pic(" + x + ", " + y + ", " + name + ")"; break;
        case Format::frame: call = "LCD_write_pic_fast(0, 0, " + name + ")"; break;
        case Format::rgb565:
            call = "tftlcd_draw_image(x, y, " + w + ", " + h + ", " + name + ")";
            include = "graphics/image.h";
            break;
    }
    // The file name goes into a comment: any control character (a line break would end the
    // comment and put the rest of the name into the code) becomes '?'.
    std::string shown_source = source;
    for (char& c : shown_source)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    std::string text;
    text += "// Generated by tft32 image from " + shown_source + " (CRC-32 " + crc + "), " + w + " x " + h + ", format " +
            format_name(table.format) + (dithered ? ", dithered" : "") + "; do not edit.\n";
    text += "// Layout: docs/image-formats.md.\n";
    text += "#pragma once\n\n#include \"" + include + "\"\n\n";
    text += "inline constexpr int " + name + "_width = " + w + ";\n";
    text += "inline constexpr int " + name + "_height = " + h + ";\n";
    text += "inline constexpr unsigned long " + name + "_source_crc32 = " + crc + "ul;\n";
    text += "// Aligned for the calls that read the table as bytes through a u16 pointer.\n";
    text += "alignas(4) inline constexpr unsigned short " + name + "[" + std::to_string(table.words.size()) + "] = {";
    for (std::size_t i = 0; i < table.words.size(); ++i) {
        text += (i % 12 == 0) ? "\n    " : " ";
        text += hex4(table.words[i]) + ",";
    }
    text += "\n};\n\n";
    if (table.format == Format::rgb565) {
        text += "// Draws the picture with its top-left at screen (x, y), clipped to the screen.\n";
        text += "inline void draw_" + name + "(int x, int y) { " + call + "; }\n";
    } else {
        text += "// Draws the picture upright with its top-left at screen (" + std::to_string(table.at.x) + ", " +
                std::to_string(table.at.y) + ").\n";
        text += "inline void draw_" + name + "() { " + call + "; }\n";
    }
    return text;
}

std::uint32_t crc32_of(const std::vector<std::uint8_t>& bytes) {
    return static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

bool is_identifier(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

}  // namespace tools::picture
