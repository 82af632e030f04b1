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
    if (!file.elf || elf_kind(file.elf) != ELF_K_ELF) {
        error = path + " is not an ELF file";
        return std::nullopt;
    }
    GElf_Ehdr header;
    if (!gelf_getehdr(file.elf, &header)) {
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
    if (elf_getphdrnum(file.elf, &header_count) != 0 || header_count == 0) {
        error = path + " has no program headers: nothing says what to load";
        return std::nullopt;
    }
    size_t file_size = 0;
    const char* raw = elf_rawfile(file.elf, &file_size);
    constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;
    std::vector<GElf_Phdr> load_headers;
    for (size_t i = 0; i < header_count; ++i) {
        GElf_Phdr ph;
        if (!gelf_getphdr(file.elf, static_cast<int>(i), &ph)) {
            error = path + ": program header " + std::to_string(i) + " is unreadable";
            return std::nullopt;
        }
        if (ph.p_type != PT_LOAD || ph.p_memsz == 0) continue;
        load_headers.push_back(ph);
        const std::string which = path + ": segment " + std::to_string(i) + " at " + hex(static_cast<std::uint32_t>(ph.p_paddr));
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

    size_t names_index = 0;
    if (elf_getshdrstrndx(file.elf, &names_index) != 0) {
        error = path + ": no section name table";
        return std::nullopt;
    }
    Elf_Scn* section = nullptr;
    while ((section = elf_nextscn(file.elf, section)) != nullptr) {
        GElf_Shdr sh;
        if (!gelf_getshdr(section, &sh)) continue;
        if (sh.sh_type == SHT_NULL) continue;
        const char* section_name = elf_strptr(file.elf, names_index, sh.sh_name);
        Section s;
        s.name = section_name ? section_name : "";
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
        Elf_Data* data = elf_getdata(section, nullptr);
        if (!data || sh.sh_entsize == 0) continue;
        const size_t count = sh.sh_size / sh.sh_entsize;
        for (size_t i = 0; i < count; ++i) {
            GElf_Sym sym;
            if (!gelf_getsym(data, static_cast<int>(i), &sym)) continue;
            const int type = GELF_ST_TYPE(sym.st_info);
            if (type != STT_FUNC && type != STT_OBJECT && type != STT_NOTYPE) continue;
            const char* name = elf_strptr(file.elf, sh.sh_link, sym.st_name);
            if (name && name[0] == '$' && (name[1] == 'a' || name[1] == 't' || name[1] == 'd') &&
                (name[2] == '\0' || name[2] == '.') && sym.st_shndx != SHN_UNDEF) {
                image.mapping_symbols_.push_back({static_cast<std::uint32_t>(sym.st_value), name[1]});
                continue;
            }
            // Skip unnamed entries and the ARM mapping symbols ($a, $t, $d).
            if (!name || !*name || name[0] == '$') continue;
            if (sym.st_shndx == SHN_UNDEF) continue;
            Symbol s;
            s.name = name;
            s.function = type == STT_FUNC;
            s.address = static_cast<std::uint32_t>(sym.st_value) & (s.function ? ~1u : ~0u);
            s.size = static_cast<std::uint32_t>(sym.st_size);
            image.symbols_.push_back(std::move(s));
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
std::string demangled(const std::string& name) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 && text ? std::string(text.get()) : name;
}

}  // namespace

std::string ElfImage::describe(std::uint32_t address) const {
    const Symbol* s = containing(address);
    if (!s) return hex(address);
    char offset[16];
    std::snprintf(offset, sizeof offset, "+0x%X", address - s->address);
    return hex(address) + " in " + demangled(s->name) + (address == s->address ? "" : offset);
}

}  // namespace sim::emu
