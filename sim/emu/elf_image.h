// A firmware image read from its ELF file: the bytes to load and the symbol table.
//
// Only a linked 32-bit little-endian ARM executable is taken, with program headers that
// say what to load; each loadable segment must hold bytes, lie in the file and, at both its
// load and its run address, inside the 32-bit address space, and no two may overlap at
// either. The section table and the symbol table must be whole: a damaged or truncated one
// is refused as such (never read as an image without symbols). Whether the segments fit a
// board's memories is the emulator's check (it knows the board).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Elf;  // libelf's handle

namespace sim::emu {

struct Symbol {
    std::string name;
    std::uint32_t address = 0;  // Thumb bit cleared for functions
    std::uint32_t size = 0;
    bool function = false;
};

// A section as its header describes it. `load_address` is where its contents are stored
// (the segment's physical address): for initialised data the flash, while `address` is RAM.
struct Section {
    std::string name;
    std::uint32_t address = 0;           // where the code uses it (VMA)
    std::uint32_t load_address = 0;      // where it is stored (LMA)
    std::uint32_t size = 0;
    std::uint64_t file_offset = 0;       // of its contents in the ELF file
    bool allocated = false;              // occupies memory at run time (SHF_ALLOC)
    bool has_contents = false;           // bytes in the file (not SHT_NOBITS)
    bool executable = false;
    bool writable = false;
    std::vector<std::uint8_t> bytes;     // the contents of allocated sections, else empty

    // Stored in the image (what objcopy writes to a .hex or .bin).
    bool loaded() const { return allocated && has_contents; }
};

// An ARM mapping symbol: from `address` on, the bytes are ARM code ('a'), Thumb code ('t')
// or data ('d'), up to the next mapping symbol of the same section.
struct MappingSymbol {
    std::uint32_t address = 0;
    char kind = 'd';
};

class ElfImage {
public:
    // One loadable segment at its physical (load) address.
    struct Segment {
        std::uint32_t address = 0;          // load address (physical)
        std::uint32_t run_address = 0;      // where the code uses it (virtual): RAM for .data
        std::uint32_t memory_size = 0;     // bytes beyond `bytes` are zero
        std::vector<std::uint8_t> bytes;   // file contents
        bool executable = false;
        bool writable = false;
    };

    // Reads `path`; on failure returns nullopt and says why in `error`, naming the file.
    static std::optional<ElfImage> load(const std::string& path, std::string& error);
    // The same for an image already in memory; messages call it `name`.
    static std::optional<ElfImage> from_bytes(std::string_view bytes, const std::string& name, std::string& error);

    const std::string& path() const { return path_; }
    const std::vector<Segment>& segments() const { return segments_; }
    const std::vector<Symbol>& symbols() const { return symbols_; }
    std::uint32_t entry() const { return entry_; }
    const std::vector<Section>& sections() const { return sections_; }
    const Section* section(const std::string& name) const;
    const std::vector<MappingSymbol>& mapping_symbols() const { return mapping_symbols_; }  // sorted by address

    std::optional<std::uint32_t> address_of(const std::string& name) const;
    const Symbol* find(const std::string& name) const;
    // The symbol that contains `address` (or the nearest one below it), if any.
    const Symbol* containing(std::uint32_t address) const;
    // "0x00100250 in delay_ms+0x1C", a C++ name demangled ("... in bus::write_repeated(unsigned
    // short, unsigned long)+0x8"); away from any function, the section ("0x00200010 in .bss")
    // or "0x0FFFFFFC, outside the image".
    std::string describe(std::uint32_t address) const;

private:
    static std::optional<ElfImage> parse(Elf* elf, const std::string& path, std::string& error);

    std::string path_;
    std::vector<Segment> segments_;
    std::vector<Symbol> symbols_;        // sorted by address
    std::vector<Section> sections_;      // in header order
    std::vector<MappingSymbol> mapping_symbols_;
    std::uint32_t entry_ = 0;
};

}  // namespace sim::emu
