#include "tools/picture/command.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "tools/common/generated_file.h"
#include "tools/picture/picture.h"

namespace tools::picture {
namespace {

constexpr int kUsageError = 2;

std::optional<long> parse_number(const std::string& text, int base) {
    if (text.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
        const long value = std::stol(text, &used, base);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<ScreenPosition> parse_position(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto x = parse_number(text.substr(0, comma), 10), y = parse_number(text.substr(comma + 1), 10);
    if (!x || !y || *x < -kMaxSide || *x > kMaxSide || *y < -kMaxSide || *y > kMaxSide) return std::nullopt;
    return ScreenPosition{static_cast<int>(*x), static_cast<int>(*y)};
}

// The table's name from the file name: letters and digits kept, anything else an underscore.
std::string name_from(const std::filesystem::path& path) {
    std::string name = path.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "picture_" + name;
    return name;
}

}  // namespace

void add_options(CLI::App& app, CommandOptions& o) {
    app.add_option("file", o.input, "the PNG picture (any colour type and depth; alpha is blended over --background)")
        ->required();
    app.add_option("-o,--output", o.output, "the header file to write")->required();
    app.add_option("--format", o.format,
                   "the call the table is for: bitmap (LCD_Bitmap), bmp (LCD_Bmp), picture (LCD_write_pic), "
                   "frame (LCD_write_pic_fast, 320 x 240), rgb565 (tftlcd_draw_image)")
        ->capture_default_str();
    app.add_flag("--dither", o.dither, "ordered (4 x 4 Bayer) dithering to RGB565 instead of the nearest colour");
    app.add_option("--name", o.name, "the table's C name (default: from the file name)");
    app.add_option("--at", o.at,
                   "screen position X,Y of the picture's top-left for bitmap, bmp and picture tables "
                   "(default 0,0; picture: 80,0)");
    app.add_option("--background", o.background, "0xRRGGBB under transparent pixels")->capture_default_str();
    add_check_flag(app, o.check, "the header differs from what the picture gives");
}

int run(const CommandOptions& o, const std::string& command) {
    const auto usage = [&](const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", command.c_str(), message.c_str());
        return kUsageError;
    };
    const std::optional<Format> format = parse_format(o.format);
    if (!format) return usage("--format: '" + o.format + "' is none of bitmap, bmp, picture, frame, rgb565");
    const std::string name = o.name.empty() ? name_from(o.input) : o.name;
    if (!is_identifier(name)) return usage("--name: '" + name + "' is not a C identifier");
    ScreenPosition at = default_position(*format);
    if (!o.at.empty()) {
        const auto parsed = parse_position(o.at);
        if (!parsed) return usage("--at: '" + o.at + "' is not X,Y");
        at = *parsed;
    }
    const auto background = o.background.rfind("0x", 0) == 0 ? parse_number(o.background.substr(2), 16) : std::nullopt;
    if (!background || *background < 0 || *background > 0xFFFFFF)
        return usage("--background: '" + o.background + "' is not a colour 0xRRGGBB");

    std::error_code ec;
    std::ifstream in(o.input, std::ios::binary);
    if (!std::filesystem::is_regular_file(o.input, ec) || !in) {
        std::fprintf(stderr, "%s: cannot read %s\n", command.c_str(), o.input.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    const std::optional<Rgba> image = decode_png(file, error);
    if (!image) return usage(o.input + ": " + error);
    const std::vector<std::uint16_t> upright = to_rgb565(*image, o.dither, static_cast<std::uint32_t>(*background));
    const std::optional<Table> table = arrange(upright, image->width, image->height, *format, at, error);
    if (!table) return usage(o.input + ": " + error);
    const std::string text =
        header_text(*table, name, std::filesystem::path(o.input).filename().string(), crc32_of(file), o.dither);
    return write_or_check(command, {{o.output, text}}, o.check, "the picture gives");
}

}  // namespace tools::picture
