#include "sim/emu/elf_image.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cxxabi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace sim::emu {

namespace {

// The file descriptor and the libelf handle, closed in the right order.
struct ElfFile {
    int fd = -1;
    Elf* elf = nullptr;
    ~ElfFile() {
        if (elf) elf_end(elf);
        if (fd >= 0) close(fd);
    }
};

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace

namespace {

// What kind of file the header says this is, when it is not a linked 32-bit ARM image.
std::string refuse_header(const GElf_Ehdr& header) {
    if (header.e_ident[EI_CLASS] != ELFCLASS32) return "is a 64-bit ELF file, not a 32-bit ARM image";
    if (header.e_ident[EI_DATA] != ELFDATA2LSB) return "is big-endian, not a little-endian ARM image";
    if (header.e_machine != EM_ARM) return "is built for ELF machine " + std::to_string(header.e_machine) + ", not ARM";
    switch (header.e_type) {
        case ET_EXEC: return {};
        case ET_REL: return "is a relocatable object, not a linked image";
        case ET_DYN: return "is a shared object, not a linked image";
        case ET_CORE: return "is a core dump, not a linked image";
        default: return "is not an executable (ELF type " + std::to_string(header.e_type) + ")";
    }
}

}  // namespace

std::optional<ElfImage> ElfImage::load(const std::string& path, std::string& error) {
    if (elf_version(EV_CURRENT) == EV_NONE) {
        error = "libelf is too old";
        return std::nullopt;
    }
    ElfFile file;
    file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    file.elf = elf_begin(file.fd, ELF_C_READ, nullptr);
    return parse(file.elf, path, error);
}

std::optional<ElfImage> ElfImage::from_bytes(std::string_view bytes, const std::string& name, std::string& error) {
    if (elf_version(EV_CURRENT) == EV_NONE) {
        error = "libelf is too old";
        return std::nullopt;
    }
    std::string copy(bytes);  // libelf may write to the memory it reads
    ElfFile file;
    file.elf = elf_memory(copy.data(), copy.size());
    return parse(file.elf, name, error);
}

namespace {

std::string libelf_reason() {
    const char* reason = elf_errmsg(-1);
    return reason ? reason : "unknown reason";
}

// Loadable segments as ranges of one address space; the first two that share a byte.
struct Range {
    std::uint64_t start, end;
    std::size_t segment;
};
std::optional<std::pair<Range, Range>> first_overlap(std::vector<Range> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].start < ranges[i - 1].end) return std::pair{ranges[i - 1], ranges[i]};
    return std::nullopt;
}

}  // namespace

std::optional<ElfImage> ElfImage::parse(Elf* elf, const std::string& path, std::string& error) {
    if (!elf || elf_kind(elf) != ELF_K_ELF) {
        error = path + " is not an ELF file";
        return std::nullopt;
    }
    GElf_Ehdr header;
    if (!gelf_getehdr(elf, &header)) {
        error = path + ": unreadable ELF header";
        return std::nullopt;
    }
    if (const std::string refusal = refuse_header(header); !refusal.empty()) {
        error = path + " " + refusal;
        return std::nullopt;
    }

    ElfImage image;
    image.path_ = path;
    image.entry_ = static_cast<std::uint32_t>(header.e_entry);

    size_t header_count = 0;
    if (elf_getphdrnum(elf, &header_count) != 0 || header_count == 0) {
        error = path + " has no program headers: nothing says what to load";
        return std::nullopt;
    }
    size_t file_size = 0;
    const char* raw = elf_rawfile(elf, &file_size);
    constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;
    std::vector<GElf_Phdr> load_headers;
    std::vector<Range> load_ranges, run_ranges;
    for (size_t i = 0; i < header_count; ++i) {
        GElf_Phdr ph;
        if (!gelf_getphdr(elf, static_cast<int>(i), &ph)) {
            error = path + ": program header " + std::to_string(i) + " is unreadable (" + libelf_reason() + ")";
            return std::nullopt;
        }
        if (ph.p_type != PT_LOAD) continue;
        const std::string which = path + ": segment " + std::to_string(i) + " at " + hex(static_cast<std::uint32_t>(ph.p_paddr));
        if (ph.p_memsz == 0) {
            error = which + " is empty: a loadable segment with no bytes to load";
            return std::nullopt;
        }
        load_headers.push_back(ph);
        if (!raw || ph.p_offset > file_size || ph.p_filesz > file_size - ph.p_offset) {
            error = which + " lies outside the file";
            return std::nullopt;
        }
        if (ph.p_filesz > ph.p_memsz) {
            error = which + " holds more file bytes than memory bytes";
            return std::nullopt;
        }
        if (ph.p_paddr >= kAddressSpace || ph.p_memsz > kAddressSpace - ph.p_paddr || ph.p_vaddr >= kAddressSpace ||
            ph.p_memsz > kAddressSpace - ph.p_vaddr) {
            error = which + " of " + std::to_string(ph.p_memsz) + " bytes runs past the end of the address space";
            return std::nullopt;
        }
        load_ranges.push_back({ph.p_paddr, ph.p_paddr + ph.p_memsz, i});
        run_ranges.push_back({ph.p_vaddr, ph.p_vaddr + ph.p_memsz, i});
        Segment segment;
        segment.address = static_cast<std::uint32_t>(ph.p_paddr);
        segment.run_address = static_cast<std::uint32_t>(ph.p_vaddr);
        segment.memory_size = static_cast<std::uint32_t>(ph.p_memsz);
        segment.bytes.assign(raw + ph.p_offset, raw + ph.p_offset + ph.p_filesz);
        segment.executable = (ph.p_flags & PF_X) != 0;
        segment.writable = (ph.p_flags & PF_W) != 0;
        image.segments_.push_back(std::move(segment));
    }
    if (image.segments_.empty()) {
        error = path + " has no loadable segment";
        return std::nullopt;
    }
    for (const auto& [ranges, where] : {std::pair{&load_ranges, "loaded"}, std::pair{&run_ranges, "run"}}) {
        if (const auto overlap = first_overlap(*ranges)) {
            error = path + ": segments " + std::to_string(overlap->first.segment) + " and " +
                    std::to_string(overlap->second.segment) + " overlap where they are " + where + " (" +
                    hex(static_cast<std::uint32_t>(overlap->first.start)) + "-" +
                    hex(static_cast<std::uint32_t>(overlap->first.end - 1)) + " and " +
                    hex(static_cast<std::uint32_t>(overlap->second.start)) + "-" +
                    hex(static_cast<std::uint32_t>(overlap->second.end - 1)) + ")";
            return std::nullopt;
        }
    }

    // The section table: where the header says it is, whole, with entries of the size ELF32
    // gives them. (libelf takes a table past the end of the file for none at all.)
    if (header.e_shoff != 0 && header.e_shnum != 0 &&
        (header.e_shoff > file_size || header.e_shnum > (file_size - header.e_shoff) / sizeof(Elf32_Shdr))) {
        error = path + ": the section table (" + std::to_string(header.e_shnum) + " entries at offset " +
                std::to_string(header.e_shoff) + ") runs past the end of the file (" + std::to_string(file_size) +
                " bytes): the file is truncated or damaged";
        return std::nullopt;
    }
    size_t section_count = 0;
    if (elf_getshdrnum(elf, &section_count) != 0) {
        error = path + ": the section table is damaged (" + libelf_reason() + ")";
        return std::nullopt;
    }
    if (section_count == 0) {
        error = path + " has no section table, so no symbols (a stripped image?)";
        return std::nullopt;
    }
    if (header.e_shentsize != sizeof(Elf32_Shdr)) {
        error = path + ": the section table is damaged: its entries are " + std::to_string(header.e_shentsize) +
                " bytes, not " + std::to_string(sizeof(Elf32_Shdr));
        return std::nullopt;
    }
    if (header.e_shoff > file_size || section_count > (file_size - header.e_shoff) / sizeof(Elf32_Shdr)) {
        error = path + ": the section table (" + std::to_string(section_count) + " entries at offset " +
                std::to_string(header.e_shoff) + ") runs past the end of the file (" + std::to_string(file_size) +
                " bytes): the file is truncated or damaged";
        return std::nullopt;
    }
    size_t names_index = 0;
    if (elf_getshdrstrndx(elf, &names_index) != 0 || names_index == SHN_UNDEF || names_index >= section_count) {
        error = path + ": the section table is damaged: it names no section name table";
        return std::nullopt;
    }
    const auto section_header = [&](size_t index, GElf_Shdr& sh) {
        Elf_Scn* scn = elf_getscn(elf, index);
        if (scn && gelf_getshdr(scn, &sh)) return scn;
        error = path + ": the section table is damaged: section " + std::to_string(index) + " is unreadable (" +
                libelf_reason() + ")";
        return static_cast<Elf_Scn*>(nullptr);
    };
    GElf_Shdr names_header;
    if (!section_header(names_index, names_header)) return std::nullopt;
    if (names_header.sh_type != SHT_STRTAB) {
        error = path + ": the section table is damaged: its section name table (section " +
                std::to_string(names_index) + ") is no string table";
        return std::nullopt;
    }
    for (size_t index = 1; index < section_count; ++index) {
        GElf_Shdr sh;
        Elf_Scn* section = section_header(index, sh);
        if (!section) return std::nullopt;
        if (sh.sh_type == SHT_NULL) continue;
        const char* section_name = elf_strptr(elf, names_index, sh.sh_name);
        if (!section_name) {
            error = path + ": the section table is damaged: the name of section " + std::to_string(index) +
                    " lies outside the section name table";
            return std::nullopt;
        }
        Section s;
        s.name = section_name;
        s.address = static_cast<std::uint32_t>(sh.sh_addr);
        s.load_address = s.address;
        s.size = static_cast<std::uint32_t>(sh.sh_size);
        s.file_offset = sh.sh_offset;
        s.allocated = (sh.sh_flags & SHF_ALLOC) != 0;
        s.has_contents = sh.sh_type != SHT_NOBITS;
        s.executable = (sh.sh_flags & SHF_EXECINSTR) != 0;
        s.writable = (sh.sh_flags & SHF_WRITE) != 0;
        if (sh.sh_addr >= kAddressSpace || sh.sh_size > kAddressSpace - sh.sh_addr) {
            error = path + ": section " + s.name + " runs past the end of the address space";
            return std::nullopt;
        }
        if (s.has_contents && (!raw || sh.sh_offset > file_size || sh.sh_size > file_size - sh.sh_offset)) {
            error = path + ": section " + s.name + " lies outside the file";
            return std::nullopt;
        }
        if (s.allocated) {
            // Stored where the segment that holds it is loaded, at the same offset.
            for (const GElf_Phdr& ph : load_headers) {
                const bool in_memory = sh.sh_addr >= ph.p_vaddr && sh.sh_addr - ph.p_vaddr < ph.p_memsz;
                const bool in_file = !s.has_contents || (sh.sh_offset >= ph.p_offset && sh.sh_offset - ph.p_offset < ph.p_filesz);
                if (in_memory && in_file) {
                    s.load_address = static_cast<std::uint32_t>(ph.p_paddr + (sh.sh_addr - ph.p_vaddr));
                    break;
                }
            }
            if (s.has_contents) s.bytes.assign(raw + sh.sh_offset, raw + sh.sh_offset + sh.sh_size);
        }
        image.sections_.push_back(std::move(s));
        if (sh.sh_type != SHT_SYMTAB) continue;

        // The symbol table: entries of ELF32's size, names in the string table it links to.
        const std::string table = path + ": the symbol table " + section_name;
        if (sh.sh_entsize != sizeof(Elf32_Sym)) {
            error = table + " is damaged: its entries are " + std::to_string(sh.sh_entsize) + " bytes, not " +
                    std::to_string(sizeof(Elf32_Sym));
            return std::nullopt;
        }
        GElf_Shdr strings;
        if (sh.sh_link == SHN_UNDEF || sh.sh_link >= section_count || !section_header(sh.sh_link, strings) ||
            strings.sh_type != SHT_STRTAB) {
            error = table + " is damaged: its names are in section " + std::to_string(sh.sh_link) +
                    ", which is no string table";
            return std::nullopt;
        }
        Elf_Data* data = elf_getdata(section, nullptr);
        if (!data) {
            error = table + " is unreadable (" + libelf_reason() + ")";
            return std::nullopt;
        }
        const size_t count = sh.sh_size / sh.sh_entsize;
        for (size_t i = 0; i < count; ++i) {
            GElf_Sym sym;
            if (!gelf_getsym(data, static_cast<int>(i), &sym)) {
                error = table + " is damaged: symbol " + std::to_string(i) + " is unreadable";
                return std::nullopt;
            }
            const int type = GELF_ST_TYPE(sym.st_info);
            if (type != STT_FUNC && type != STT_OBJECT && type != STT_NOTYPE) continue;
            const char* name = elf_strptr(elf, sh.sh_link, sym.st_name);
            if (!name) {
                error = table + " is damaged: the name of symbol " + std::to_string(i) +
                        " lies outside its string table";
                return std::nullopt;
            }
            if (name[0] == '$' && (name[1] == 'a' || name[1] == 't' || name[1] == 'd') &&
                (name[2] == '\0' || name[2] == '.') && sym.st_shndx != SHN_UNDEF) {
                image.mapping_symbols_.push_back({static_cast<std::uint32_t>(sym.st_value), name[1]});
                continue;
            }
            // Skip unnamed entries and the ARM mapping symbols ($a, $t, $d).
            if (!*name || name[0] == '$') continue;
            if (sym.st_shndx == SHN_UNDEF) continue;
            Symbol symbol;
            symbol.name = name;
            symbol.function = type == STT_FUNC;
            symbol.address = static_cast<std::uint32_t>(sym.st_value) & (symbol.function ? ~1u : ~0u);
            symbol.size = static_cast<std::uint32_t>(sym.st_size);
            image.symbols_.push_back(std::move(symbol));
        }
    }
    std::stable_sort(image.symbols_.begin(), image.symbols_.end(),
                     [](const Symbol& a, const Symbol& b) { return a.address < b.address; });
    std::stable_sort(image.mapping_symbols_.begin(), image.mapping_symbols_.end(),
                     [](const MappingSymbol& a, const MappingSymbol& b) { return a.address < b.address; });
    return image;
}

const Section* ElfImage::section(const std::string& name) const {
    for (const Section& s : sections_)
        if (s.name == name) return &s;
    return nullptr;
}

const Symbol* ElfImage::find(const std::string& name) const {
    for (const Symbol& s : symbols_)
        if (s.name == name) return &s;
    return nullptr;
}

std::optional<std::uint32_t> ElfImage::address_of(const std::string& name) const {
    if (const Symbol* s = find(name)) return s->address;
    return std::nullopt;
}

const Symbol* ElfImage::containing(std::uint32_t address) const {
    // Prefer a sized symbol that covers the address; else the nearest function below it.
    const Symbol* nearest = nullptr;
    for (const Symbol& s : symbols_) {
        if (s.address > address) break;
        if (s.size != 0 && address - s.address < s.size) return &s;
        if (s.function) nearest = &s;
    }
    return nearest;
}

namespace {

// A C++ symbol as its source spells it (bus::write_repeated(unsigned short, unsigned long));
// any other name as it is.
// Only a C++ symbol's name (_Z...): __cxa_demangle also reads a plain C name such as "o"
// or "i" as a type's encoding ("unsigned __int128", "int").
std::string demangled(const std::string& name) {
    if (name.rfind("_Z", 0) != 0) return name;
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 && text ? std::string(text.get()) : name;
}

}  // namespace

std::string ElfImage::describe(std::uint32_t address) const {
    // The allocated section holding an address, if any: a nearest function below names an
    // address only from inside its own section, never across a gap or from another memory.
    const auto section_of = [this](std::uint32_t a) -> const Section* {
        for (const Section& sec : sections_)
            if (sec.allocated && sec.size != 0 && a >= sec.address && a - sec.address < sec.size) return &sec;
        return nullptr;
    };
    const Symbol* s = containing(address);
    const Section* here = section_of(address);
    const bool covers = s && s->size != 0 && address - s->address < s->size;
    if (s && !covers && !sections_.empty() && here != section_of(s->address)) s = nullptr;
    if (!s) {
        if (here) return hex(address) + " in " + here->name;
        const bool any_allocated = std::any_of(sections_.begin(), sections_.end(), [](const Section& sec) { return sec.allocated; });
        return any_allocated ? hex(address) + ", outside the image" : hex(address);
    }
    char offset[16];
    std::snprintf(offset, sizeof offset, "+0x%X", address - s->address);
    return hex(address) + " in " + demangled(s->name) + (address == s->address ? "" : offset);
}

}  // namespace sim::emu
