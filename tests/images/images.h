// The firmware images the checks read: each board's showcase and examples, as the image
// builds (make images) leave them in <TFT32_IMAGE_DIR>/<board>/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/images/image_checks.h"

namespace tests::images {

struct ImageCase {
    std::string board;   // sam7x, lpc17xx
    std::string name;    // tft32_sam7x, hello, ...
    bool showcase = false;
    std::uint32_t stack_size = 0;  // an example's own main (user-mode) stack; 0: the board's

    const BoardLayout& layout() const { return board == "sam7x" ? sam7x_layout() : lpc17xx_layout(); }
    // The board's layout with the image's own main (user-mode) stack size, if it links one.
    BoardLayout stack_layout() const;
    std::filesystem::path elf() const;
    std::filesystem::path derived(const char* extension) const { return std::filesystem::path(elf()).replace_extension(extension); }
};

std::vector<ImageCase> all_images();
std::vector<ImageCase> images_of(const std::string& board);
std::string case_name(const ImageCase& image);  // sam7x_hello
inline void PrintTo(const ImageCase& image, std::ostream* out) { *out << image.elf(); }
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);

}  // namespace tests::images
