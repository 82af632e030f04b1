// Fuzzes the ELF loader (sim/emu/elf_image.h) with images damaged every way a byte can
// damage them: headers, program headers, the section table, the symbol table and the string
// tables. The loader reads through libelf; this harness traces the loader's own checks.
//
// Properties checked beyond the sanitizers:
// - a refusal names the image;
// - an image taken keeps every promise of its header comment: at least one segment, each
//   holding bytes, its file bytes no more than its memory, inside the 32-bit address space
//   at its load and its run address, no two overlapping at either; every loaded section's
//   bytes are its size; symbols and mapping symbols are sorted by address, each found by its
//   name, and an address is described by the symbol that contains it or the nearest below.
#include <cxxabi.h>
#include <cstdlib>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/emu/elf_image.h"
#include "tests/fuzz/support/report.h"

namespace {

// A symbol's name as descriptions show it: a C++ one (_Z...) demangled where it can be.
std::string shown_name(const std::string& name) {
    if (name.rfind("_Z", 0) != 0) return name;
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string shown = status == 0 && text ? std::string(text) : name;
    std::free(text);
    return shown;
}

using sim::emu::ElfImage;
constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;
constexpr const char* kName = "fuzzed.elf";

bool overlap(std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges) {
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second) return true;
    return false;
}

void check_image(const ElfImage& image, std::size_t file_size) {
    FUZZ_CHECK(!image.segments().empty(), "an image without segments was taken");
    std::vector<std::pair<std::uint64_t, std::uint64_t>> loaded, run;
    for (const ElfImage::Segment& s : image.segments()) {
        FUZZ_CHECK(s.memory_size != 0, "an empty segment at 0x%08X was taken", s.address);
        FUZZ_CHECK(s.bytes.size() <= s.memory_size, "segment at 0x%08X holds %zu bytes in %u of memory", s.address,
                   s.bytes.size(), s.memory_size);
        FUZZ_CHECK(s.bytes.size() <= file_size, "segment at 0x%08X holds more bytes than the file", s.address);
        FUZZ_CHECK(s.address + std::uint64_t{s.memory_size} <= kAddressSpace &&
                       s.run_address + std::uint64_t{s.memory_size} <= kAddressSpace,
                   "segment at 0x%08X (run at 0x%08X, %u bytes) runs past the address space", s.address,
                   s.run_address, s.memory_size);
        loaded.emplace_back(s.address, s.address + std::uint64_t{s.memory_size});
        run.emplace_back(s.run_address, s.run_address + std::uint64_t{s.memory_size});
    }
    FUZZ_CHECK(!overlap(loaded), "segments that overlap where they are loaded were taken");
    FUZZ_CHECK(!overlap(run), "segments that overlap where they run were taken");
    for (const sim::emu::Section& s : image.sections()) {
        FUZZ_CHECK(s.address + std::uint64_t{s.size} <= kAddressSpace, "section %s runs past the address space",
                   s.name.c_str());
        if (s.loaded()) {
            FUZZ_CHECK(s.bytes.size() == s.size, "section %s holds %zu bytes of its %u", s.name.c_str(), s.bytes.size(),
                       s.size);
        }
        FUZZ_CHECK(image.section(s.name) != nullptr, "section %s is not found by its name", s.name.c_str());
    }
    const auto& symbols = image.symbols();
    FUZZ_CHECK(std::is_sorted(symbols.begin(), symbols.end(),
                              [](const auto& a, const auto& b) { return a.address < b.address; }),
               "symbols not sorted by address");
    const auto& mapping = image.mapping_symbols();
    FUZZ_CHECK(std::is_sorted(mapping.begin(), mapping.end(),
                              [](const auto& a, const auto& b) { return a.address < b.address; }),
               "mapping symbols not sorted by address");
    for (const sim::emu::Symbol& s : symbols) {
        FUZZ_CHECK(!s.name.empty() && s.name[0] != '$', "symbol '%s' should have been left out", s.name.c_str());
        const sim::emu::Symbol* found = image.find(s.name);
        FUZZ_CHECK(found != nullptr && found->name == s.name, "symbol %s is not found by its name", s.name.c_str());
        // Its start, and its middle where that is still in the address space.
        const std::uint64_t middle = std::uint64_t{s.address} + s.size / 2;
        for (const std::uint64_t address : {std::uint64_t{s.address}, middle}) {
            if (address >= kAddressSpace) continue;
            const auto at = static_cast<std::uint32_t>(address);
            const sim::emu::Symbol* containing = image.containing(at);
            if (!containing) {
                // Only an unsized object names nothing: a sized symbol covers it, a function is below it.
                FUZZ_CHECK(!s.function && s.size == 0, "0x%08X in %s is described by no symbol", at, s.name.c_str());
                continue;
            }
            FUZZ_CHECK(containing->address <= at, "0x%08X in %s is described by %s above it", at, s.name.c_str(),
                       containing->name.c_str());
            // A symbol that covers the address names it; a nearest one below only from its own section.
            const bool covers = containing->size != 0 && at - containing->address < containing->size;
            if (covers)
                FUZZ_CHECK(image.describe(at).find(shown_name(containing->name)) != std::string::npos,
                           "the description of 0x%08X does not name %s", at, containing->name.c_str());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string error;
    const std::optional<ElfImage> image =
        ElfImage::from_bytes({reinterpret_cast<const char*>(bytes), size}, kName, error);
    if (!image) {
        FUZZ_CHECK(error.rfind(kName, 0) == 0, "a refusal that does not name the image: '%s'", error.c_str());
        return 0;
    }
    check_image(*image, size);
    return 0;
}
