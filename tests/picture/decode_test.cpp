// The converter's reading of PNGs of every colour type and depth (made here with libspng's
// encoder), its blending of transparency over the background, and the files it refuses.
#include <gtest/gtest.h>

#include <spng.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/output/image.h"
#include "tools/picture/picture.h"

namespace {

struct Encoded {
    std::vector<std::uint8_t> file;
    std::string error;
};

// A 2 x 2 PNG of the given type from its raw samples (16-bit ones in host order).
Encoded encode(std::uint8_t color_type, std::uint8_t depth, const std::vector<std::uint8_t>& raw,
               const spng_plte* plte = nullptr, const spng_trns* trns = nullptr) {
    Encoded out;
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = 2;
    ihdr.height = 2;
    ihdr.bit_depth = depth;
    ihdr.color_type = color_type;
    spng_set_ihdr(ctx, &ihdr);
    if (plte) spng_set_plte(ctx, const_cast<spng_plte*>(plte));
    if (trns) spng_set_trns(ctx, const_cast<spng_trns*>(trns));
    int status = spng_encode_image(ctx, raw.data(), raw.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    std::size_t size = 0;
    int error = 0;
    void* buffer = status == 0 ? spng_get_png_buffer(ctx, &size, &error) : nullptr;
    if (buffer) {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        out.file.assign(bytes, bytes + size);
        std::free(buffer);
    } else {
        out.error = spng_strerror(status ? status : error);
    }
    spng_ctx_free(ctx);
    return out;
}

std::vector<std::uint8_t> samples16(std::initializer_list<std::uint16_t> values) {
    std::vector<std::uint8_t> raw(values.size() * 2);
    std::memcpy(raw.data(), std::data(values), raw.size());
    return raw;
}

TEST(PictureDecoding, EveryColourTypeAndDepthBecomesRgba) {
    spng_plte plte{};
    plte.n_entries = 3;
    plte.entries[0] = {10, 20, 30, 255};
    plte.entries[1] = {200, 100, 0, 255};
    plte.entries[2] = {0, 0, 255, 255};
    spng_trns palette_alpha{};
    palette_alpha.n_type3_entries = 2;
    palette_alpha.type3_alpha[0] = 255;
    palette_alpha.type3_alpha[1] = 0;
    spng_trns colour_key{};
    colour_key.red = 1;
    colour_key.green = 2;
    colour_key.blue = 3;
    struct Case {
        const char* name;
        Encoded png;
        std::vector<std::uint8_t> rgba;  // 4 pixels
    };
    const Case cases[] = {
        {"grey, 8 bits", encode(SPNG_COLOR_TYPE_GRAYSCALE, 8, {0, 85, 170, 255}),
         {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
        {"grey, 16 bits", encode(SPNG_COLOR_TYPE_GRAYSCALE, 16, samples16({0x0000, 0x8080, 0xFFFF, 0x1212})),
         {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 18, 18, 18, 255}},
        {"grey and alpha", encode(SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, 8, {7, 0, 7, 128, 200, 255, 9, 9}),
         {7, 7, 7, 0, 7, 7, 7, 128, 200, 200, 200, 255, 9, 9, 9, 9}},
        {"RGB, 16 bits",
         encode(SPNG_COLOR_TYPE_TRUECOLOR, 16,
                samples16({0xFFFF, 0, 0x8080, 0, 0xFFFF, 0, 0x1212, 0x1212, 0x1212, 0, 0, 0})),
         {255, 0, 128, 255, 0, 255, 0, 255, 18, 18, 18, 255, 0, 0, 0, 255}},
        {"palette with transparency", encode(SPNG_COLOR_TYPE_INDEXED, 8, {0, 1, 2, 1}, &plte, &palette_alpha),
         {10, 20, 30, 255, 200, 100, 0, 0, 0, 0, 255, 255, 200, 100, 0, 0}},
        {"RGB with a colour key", encode(SPNG_COLOR_TYPE_TRUECOLOR, 8, {1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 2, 4}, nullptr,
                                         &colour_key),
         {1, 2, 3, 0, 4, 5, 6, 255, 1, 2, 3, 0, 1, 2, 4, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.png.error.empty()) << c.png.error;
        std::string error;
        const auto image = tools::picture::decode_png(c.png.file, error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 2);
        EXPECT_EQ(image->pixels, c.rgba);
    }
}

// The 8-bit value a channel of an RGB565 colour shows on the panel's PNGs.
int shown(std::uint16_t color, int byte_shift) {
    return static_cast<int>(sim::output::rgb565_to_rgb888(color) >> byte_shift & 0xFF);
}

TEST(PictureDecoding, TransparencyBlendsOverTheBackground) {
    // Opaque red, fully transparent, half-transparent red and a quarter-opaque blue, over
    // two backgrounds.
    const tools::picture::Rgba image{4, 1, {255, 0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 128, 0, 0, 255, 64}};
    for (const std::uint32_t background : {0xFFFFFFu, 0x204060u}) {
        SCOPED_TRACE(background);
        const auto colours = tools::picture::to_rgb565(image, false, background);
        ASSERT_EQ(colours.size(), 4u);
        EXPECT_EQ(colours[0], 0xF800);
        for (int k = 0; k < 3; ++k) {
            const int shift = 16 - 8 * k;
            const int back = static_cast<int>(background >> shift & 0xFF);
            const int red_value = k == 0 ? 255 : 0, blue_value = k == 2 ? 255 : 0;
            const double half = (red_value * 128 + back * 127) / 255.0, quarter = (blue_value * 64 + back * 191) / 255.0;
            const int tolerance = k == 1 ? 3 : 5;  // half a step of the channel's levels, and rounding
            EXPECT_LE(std::abs(shown(colours[1], shift) - back), tolerance) << "transparent shows the background";
            EXPECT_LE(std::abs(shown(colours[2], shift) - half), tolerance) << "channel " << k;
            EXPECT_LE(std::abs(shown(colours[3], shift) - quarter), tolerance) << "channel " << k;
        }
    }
}

TEST(PictureDecoding, RefusesWhatIsNoPictureOrTooLarge) {
    const Encoded good = encode(SPNG_COLOR_TYPE_GRAYSCALE, 8, {0, 85, 170, 255});
    ASSERT_TRUE(good.error.empty());
    std::vector<std::uint8_t> truncated(good.file.begin(), good.file.begin() + static_cast<long>(good.file.size() / 2));
    std::vector<std::uint8_t> bad_crc = good.file;
    bad_crc[20] ^= 0x01;  // inside IHDR, which its CRC covers
    // A valid header that claims 5000 x 5000 pixels: refused before anything is allocated.
    std::vector<std::uint8_t> huge = good.file;
    huge[16] = 0, huge[17] = 0, huge[18] = 0x13, huge[19] = 0x88;  // width 5000
    huge[20] = 0, huge[21] = 0, huge[22] = 0x13, huge[23] = 0x88;  // height 5000
    const std::uint32_t crc = tools::picture::crc32_of({huge.begin() + 12, huge.begin() + 29});  // "IHDR" and its data
    for (int i = 0; i < 4; ++i) huge[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    const Case cases[] = {{"empty", {}}, {"not a PNG", {'G', 'I', 'F', '8', '9', 'a'}}, {"truncated", truncated},
                          {"bad CRC", bad_crc}, {"too large", huge}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(tools::picture::decode_png(c.file, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    tools::picture::decode_png(huge, error);
    EXPECT_NE(error.find("limit"), std::string::npos) << "the size limit, not the CRC, refuses it: " << error;
}

}  // namespace
