// tft32-image: the post-link step of a firmware image, run by the cross build after each
// link (cmake/image.cmake).
//
//   tft32-image post-link --elf <image>.elf --map <image>.map [--boot-checksum]
//
// With --boot-checksum, word 7 of .isr_vector is set in the ELF itself so that words 0-7
// sum to 0 (the LPC17xx boot ROM's test for valid user code), then read back. The address
// ranges of the code --gc-sections dropped are emptied in the debug information
// (debug_info.h). The memory
// use per region of the map is printed and written to <image>.size.txt. Any failure
// removes the ELF and the files made from it, so the next build links again.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/image/debug_info.h"
#include "tools/image/post_link.h"

namespace {

namespace fs = std::filesystem;
using tools::image::MemoryRegion;

struct Options {
    std::string elf;
    std::string map;
    bool boot_checksum = false;
};

int usage() {
    std::cerr << "usage: tft32-image post-link --elf <image>.elf --map <image>.map [--boot-checksum]\n";
    return 2;
}

// The boot checksum into the ELF, verified by reading the file again.
bool patch_boot_checksum(const std::string& elf, std::string& error) {
    std::optional<sim::emu::ElfImage> image = sim::emu::ElfImage::load(elf, error);
    if (!image) return false;
    const sim::emu::Section* vectors = image->section(".isr_vector");
    if (!vectors || vectors->bytes.size() < 32) {
        error = "the .isr_vector section holds fewer than 8 words";
        return false;
    }
    const std::uint32_t checksum = *tools::image::boot_checksum(vectors->bytes);
    if (!tools::image::write_section_word(elf, ".isr_vector", 7, checksum, error)) return false;

    std::vector<std::uint8_t> expected = vectors->bytes;
    for (int i = 0; i < 4; ++i) expected[28 + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
    std::optional<sim::emu::ElfImage> check = sim::emu::ElfImage::load(elf, error);
    if (!check) return false;
    const sim::emu::Section* written = check->section(".isr_vector");
    const std::optional<std::uint32_t> sum = written ? tools::image::boot_sum(written->bytes) : std::nullopt;
    if (!sum || *sum != 0 || written->bytes != expected) {
        error = "the boot checksum did not reach the ELF (sum of words 0-7 is " + std::to_string(sum.value_or(0)) + ")";
        return false;
    }
    std::printf("-- %s: boot checksum 0x%08X in word 7 of the vector table\n", fs::path(elf).stem().c_str(), checksum);
    return true;
}

// The debug information of the functions --gc-sections dropped, out of a debugger's way.
bool empty_discarded_debug_info(const std::string& elf, std::string& error) {
    const std::optional<tools::image::DiscardedDebugInfo> emptied = tools::image::empty_discarded_ranges(elf, error);
    if (!emptied) return false;
    if (emptied->entries + emptied->ranges != 0)
        std::printf("-- %s: debug information of discarded code emptied (%u entries, %u ranges at address 0)\n",
                    fs::path(elf).stem().c_str(), emptied->entries, emptied->ranges);
    return true;
}

bool report_size(const std::string& elf, const std::string& map, const fs::path& size_file, std::string& error) {
    std::ifstream map_stream(map);
    if (!map_stream) {
        error = "cannot read " + map;
        return false;
    }
    const std::vector<MemoryRegion> regions = tools::image::read_memory_regions(map_stream);
    if (regions.empty()) {
        error = "no memory regions found in " + map;
        return false;
    }
    std::optional<sim::emu::ElfImage> image = sim::emu::ElfImage::load(elf, error);
    if (!image) return false;
    const tools::image::SizeReport report = tools::image::size_report(fs::path(elf).stem(), *image, regions);
    if (!report.faults.empty()) {
        std::cout << report.text;
        error = report.faults.front();
        return false;
    }
    std::ofstream out(size_file, std::ios::binary);
    out << report.text;
    if (!out.flush()) {
        error = "cannot write " + size_file.string();
        return false;
    }
    std::cout << report.text << '\n';
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] != "post-link") return usage();
    Options options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--boot-checksum") {
            options.boot_checksum = true;
        } else if ((args[i] == "--elf" || args[i] == "--map") && i + 1 < args.size()) {
            (args[i] == "--elf" ? options.elf : options.map) = args[i + 1];
            ++i;
        } else {
            return usage();
        }
    }
    if (options.elf.empty() || options.map.empty()) return usage();

    const fs::path elf = options.elf;
    const std::string name = elf.stem();
    auto derived = [&](const char* suffix) { return fs::path(elf).replace_extension(suffix); };
    std::string error;
    const bool done = (!options.boot_checksum || patch_boot_checksum(options.elf, error)) &&
                      empty_discarded_debug_info(options.elf, error) && report_size(options.elf, options.map, derived(".size.txt"), error);
    if (done) return 0;
    std::error_code ignored;
    for (const fs::path& file : {elf, derived(".hex"), derived(".bin"), derived(".size.txt")}) fs::remove(file, ignored);
    std::cerr << name << ": " << error << '\n';
    return 1;
}
