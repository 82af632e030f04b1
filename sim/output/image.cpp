// Screen capture and PNG files through libspng.
#include "sim/output/image.h"

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "sim/output/output_file.h"

namespace sim::output {

Image::Image(int w, int h, std::uint32_t fill_rgb) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set(x, y, fill_rgb);
}

void Image::set(int x, int y, std::uint32_t rgb888) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    rgb[i] = static_cast<std::uint8_t>(rgb888 >> 16);
    rgb[i + 1] = static_cast<std::uint8_t>(rgb888 >> 8);
    rgb[i + 2] = static_cast<std::uint8_t>(rgb888);
}

std::uint32_t Image::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
}

Image screen_image(const panel::Panel& panel) {
    Image image(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) image.set(x, y, rgb565_to_rgb888(panel.glass(x, y)));
    return image;
}

Image scaled(const Image& image, int scale) {
    if (scale <= 1) return image;
    Image out(image.width * scale, image.height * scale);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.set(x, y, image.get(x / scale, y / scale));
    return out;
}

namespace {
struct CtxDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxDeleter>;
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

bool write_png(const std::string& path, const Image& image, std::string& error) {
    // Encoded in memory first, so the file is written (and checked) in one place.
    Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    // Rows filtered by their left neighbour only: trying all five filters on every row took
    // a tenth of a showcase run, for screens of flat colour that Sub compresses as well.
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(image.width);
    ihdr.height = static_cast<std::uint32_t>(image.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx.get(), &ihdr);
    int rc = spng_encode_image(ctx.get(), image.rgb.data(), image.rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    std::size_t size = 0;
    const std::unique_ptr<void, decltype(&std::free)> png(rc == 0 ? spng_get_png_buffer(ctx.get(), &size, &rc) : nullptr,
                                                           &std::free);
    if (rc != 0 || !png) {
        error = "cannot encode " + path + ": " + spng_strerror(rc);
        return false;
    }
    return write_file(path, std::string_view(static_cast<const char*>(png.get()), size), error);
}

bool read_png(const std::string& path, Image& image, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    Ctx ctx(spng_ctx_new(0));
    spng_set_png_file(ctx.get(), file.get());
    spng_ihdr ihdr{};
    int rc = spng_get_ihdr(ctx.get(), &ihdr);
    size_t size = 0;
    if (rc == 0) rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGB8, &size);
    if (rc != 0) {
        error = path + ": " + spng_strerror(rc);
        return false;
    }
    image.width = static_cast<int>(ihdr.width);
    image.height = static_cast<int>(ihdr.height);
    image.rgb.assign(size, 0);
    rc = spng_decode_image(ctx.get(), image.rgb.data(), size, SPNG_FMT_RGB8, 0);
    if (rc != 0) {
        error = path + ": " + spng_strerror(rc);
        return false;
    }
    return true;
}

}  // namespace sim::output
