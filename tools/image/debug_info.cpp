#include "tools/image/debug_info.h"

#include <fstream>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "sim/emu/elf_image.h"

namespace tools::image {

namespace {

// DWARF constants (the DWARF 5 standard, 7.5 and 7.25).
constexpr std::uint64_t kAtLowPc = 0x11, kAtHighPc = 0x12;
enum Form : std::uint64_t {
    addr = 0x01, block2 = 0x03, block4 = 0x04, data2 = 0x05, data4 = 0x06, data8 = 0x07, string = 0x08,
    block = 0x09, block1 = 0x0a, data1 = 0x0b, flag = 0x0c, sdata = 0x0d, strp = 0x0e, udata = 0x0f,
    ref_addr = 0x10, ref1 = 0x11, ref2 = 0x12, ref4 = 0x13, ref8 = 0x14, ref_udata = 0x15, indirect = 0x16,
    sec_offset = 0x17, exprloc = 0x18, flag_present = 0x19, strx = 0x1a, addrx = 0x1b, ref_sup4 = 0x1c,
    strp_sup = 0x1d, data16 = 0x1e, line_strp = 0x1f, ref_sig8 = 0x20, implicit_const = 0x21, loclistx = 0x22,
    rnglistx = 0x23, ref_sup8 = 0x24, strx1 = 0x25, strx2 = 0x26, strx3 = 0x27, strx4 = 0x28, addrx1 = 0x29,
    addrx2 = 0x2a, addrx3 = 0x2b, addrx4 = 0x2c, gnu_addr_index = 0x1f01, gnu_str_index = 0x1f02,
    gnu_ref_alt = 0x1f20, gnu_strp_alt = 0x1f21,
};
constexpr std::uint8_t kUtCompile = 0x01, kUtType = 0x02, kUtPartial = 0x03, kUtSkeleton = 0x04,
                       kUtSplitCompile = 0x05, kUtSplitType = 0x06;
enum RangeEntry : std::uint8_t {
    end_of_list = 0, base_addressx = 1, startx_endx = 2, startx_length = 3, offset_pair = 4, base_address = 5,
    start_end = 6, start_length = 7,
};

struct Malformed {};

// Reads a section front to back; any read past its end throws Malformed.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}
    std::size_t at() const { return at_; }
    bool done() const { return at_ >= bytes_.size(); }
    void skip(std::uint64_t n) {
        if (n > bytes_.size() - at_) throw Malformed{};
        at_ += static_cast<std::size_t>(n);
    }
    std::uint64_t fixed(unsigned size) {
        if (size > bytes_.size() - at_) throw Malformed{};
        std::uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i) value |= std::uint64_t{bytes_[at_ + i]} << (8 * i);
        at_ += size;
        return value;
    }
    std::uint64_t uleb() {
        std::uint64_t value = 0;
        for (unsigned shift = 0;; shift += 7) {
            const std::uint8_t byte = static_cast<std::uint8_t>(fixed(1));
            if (shift < 64) value |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80u) == 0) return value;
        }
    }
    void sleb() { uleb(); }  // only skipped here
    void cstring() {
        while (fixed(1) != 0) {
        }
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
};

void write_fixed(std::span<std::uint8_t> bytes, std::size_t at, unsigned size, std::uint64_t value) {
    for (unsigned i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// `value` as an unsigned LEB128 of exactly the `size` bytes at `at` (padded with 0x80
// continuation bytes), so that nothing after it moves. `value` must fit.
void write_uleb(std::span<std::uint8_t> bytes, std::size_t at, std::size_t size, std::uint64_t value) {
    for (std::size_t i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>((value & 0x7Fu) | (i + 1 < size ? 0x80u : 0u));
        value >>= 7;
    }
}

struct Attribute {
    std::uint64_t name, form;
};
using Abbreviations = std::unordered_map<std::uint64_t, std::vector<Attribute>>;

Abbreviations read_abbreviations(std::span<const std::uint8_t> abbrev, std::uint64_t offset) {
    if (offset > abbrev.size()) throw Malformed{};
    Reader r(abbrev, static_cast<std::size_t>(offset));
    Abbreviations table;
    for (std::uint64_t code = r.uleb(); code != 0; code = r.uleb()) {
        r.uleb();      // tag
        r.fixed(1);    // children
        std::vector<Attribute>& attributes = table[code];
        for (;;) {
            const std::uint64_t name = r.uleb(), form = r.uleb();
            if (name == 0 && form == 0) break;
            if (form == implicit_const) r.sleb();
            attributes.push_back({name, form});
        }
    }
    return table;
}

// Skips one value of `form`; where it is a constant or an address, says where it lies.
struct Value {
    std::size_t at = 0, size = 0;
    bool constant = false, address = false, leb = false;
};
Value skip_value(Reader& r, std::uint64_t form, unsigned address_size) {
    Value v;
    v.at = r.at();
    switch (form) {
        case addr: v.address = true; r.skip(address_size); break;
        case data1: case data2: case data4: case data8:
            v.constant = true;
            r.skip(form == data1 ? 1 : form == data2 ? 2 : form == data4 ? 4 : 8);
            break;
        case udata: v.constant = v.leb = true; r.uleb(); break;
        case ref1: case flag: case strx1: case addrx1: r.skip(1); break;
        case ref2: case strx2: case addrx2: r.skip(2); break;
        case strx3: case addrx3: r.skip(3); break;
        case ref4: case strp: case ref_addr: case sec_offset: case line_strp: case ref_sup4: case strp_sup:
        case strx4: case addrx4: case gnu_ref_alt: case gnu_strp_alt: r.skip(4); break;
        case ref8: case ref_sig8: case ref_sup8: r.skip(8); break;
        case data16: r.skip(16); break;
        case sdata: r.sleb(); break;
        case ref_udata: case strx: case addrx: case loclistx: case rnglistx: case gnu_addr_index:
        case gnu_str_index: r.uleb(); break;
        case string: r.cstring(); break;
        case block1: r.skip(r.fixed(1)); break;
        case block2: r.skip(r.fixed(2)); break;
        case block4: r.skip(r.fixed(4)); break;
        case block: case exprloc: r.skip(r.uleb()); break;
        case flag_present: case implicit_const: break;
        case indirect: return skip_value(r, r.uleb(), address_size);
        default: throw Malformed{};
    }
    v.size = r.at() - v.at;
    return v;
}

unsigned empty_info(std::span<std::uint8_t> info, std::span<const std::uint8_t> abbrev) {
    unsigned emptied = 0;
    Reader units(info);
    while (!units.done()) {
        const std::uint64_t length = units.fixed(4);
        if (length >= 0xFFFFFFF0u) throw Malformed{};  // 64-bit DWARF or reserved
        const std::size_t end = units.at() + static_cast<std::size_t>(length);
        if (length > info.size() - units.at()) throw Malformed{};
        const std::uint64_t version = units.fixed(2);
        if (version < 2 || version > 5) throw Malformed{};
        std::uint64_t abbrev_offset = 0;
        unsigned address_size = 0;
        if (version == 5) {
            const std::uint8_t type = static_cast<std::uint8_t>(units.fixed(1));
            address_size = static_cast<unsigned>(units.fixed(1));
            abbrev_offset = units.fixed(4);
            if (type == kUtType || type == kUtSplitType) units.skip(12);  // signature, type offset
            else if (type == kUtSkeleton || type == kUtSplitCompile) units.skip(8);  // unit id
            else if (type != kUtCompile && type != kUtPartial) throw Malformed{};
        } else {
            abbrev_offset = units.fixed(4);
            address_size = static_cast<unsigned>(units.fixed(1));
        }
        if (address_size != 4 && address_size != 8) throw Malformed{};
        const Abbreviations table = read_abbreviations(abbrev, abbrev_offset);
        Reader r(std::span<const std::uint8_t>(info.data(), end), units.at());
        while (!r.done()) {
            const std::uint64_t code = r.uleb();
            if (code == 0) continue;
            const auto found = table.find(code);
            if (found == table.end()) throw Malformed{};
            std::optional<Value> low, high;
            for (const Attribute& a : found->second) {
                const Value v = skip_value(r, a.form, address_size);
                if (a.name == kAtLowPc && v.address) low = v;
                if (a.name == kAtHighPc && (v.address || v.constant)) high = v;
            }
            if (!low || !high) continue;
            if (Reader(info, low->at).fixed(static_cast<unsigned>(low->size)) != 0) continue;
            // From 0 to 0: an empty range, whether the high end is an address or a size.
            if (high->leb)
                write_uleb(info, high->at, high->size, 0);
            else
                write_fixed(info, high->at, static_cast<unsigned>(high->size), 0);
            ++emptied;
        }
        units = Reader(info, end);
    }
    return emptied;
}

unsigned empty_rnglists(std::span<std::uint8_t> lists) {
    unsigned emptied = 0;
    Reader units(lists);
    while (!units.done()) {
        const std::uint64_t length = units.fixed(4);
        if (length >= 0xFFFFFFF0u || length > lists.size() - units.at()) throw Malformed{};
        const std::size_t end = units.at() + static_cast<std::size_t>(length);
        if (units.fixed(2) != 5) throw Malformed{};
        const unsigned address_size = static_cast<unsigned>(units.fixed(1));
        if ((address_size != 4 && address_size != 8) || units.fixed(1) != 0) throw Malformed{};
        units.skip(4 * units.fixed(4));  // the offsets of the lists
        Reader r(std::span<const std::uint8_t>(lists.data(), end), units.at());
        // The list being read gave 0 as its base address: its offset pairs are discarded code.
        bool base_at_zero = false;
        while (!r.done()) {
            switch (static_cast<std::uint8_t>(r.fixed(1))) {
                case end_of_list: base_at_zero = false; break;
                case base_addressx: r.uleb(); base_at_zero = false; break;  // by index: not known to be 0
                case startx_endx: case startx_length: r.uleb(); r.uleb(); break;
                case offset_pair: {
                    const std::uint64_t start = r.uleb();
                    const std::size_t end_at = r.at();
                    r.uleb();
                    if (base_at_zero) {
                        write_uleb(lists, end_at, r.at() - end_at, start);
                        ++emptied;
                    }
                    break;
                }
                case base_address: base_at_zero = r.fixed(address_size) == 0; break;
                case start_end: {
                    const std::uint64_t start = r.fixed(address_size);
                    const std::size_t end_at = r.at();
                    r.fixed(address_size);
                    if (start == 0) {
                        write_fixed(lists, end_at, address_size, 0);
                        ++emptied;
                    }
                    break;
                }
                case start_length: {
                    const std::uint64_t start = r.fixed(address_size);
                    const std::size_t length_at = r.at();
                    r.uleb();
                    if (start == 0) {
                        write_uleb(lists, length_at, r.at() - length_at, 0);
                        ++emptied;
                    }
                    break;
                }
                default: throw Malformed{};
            }
        }
        units = Reader(lists, end);
    }
    return emptied;
}

// The address lookup table: a (0, length) tuple cannot be made empty in place, since (0, 0)
// ends the unit's list; it is made a copy of a kept tuple of the same unit instead, or the
// end of the list where the unit kept none (all that follows is then discarded too).
unsigned empty_aranges(std::span<std::uint8_t> aranges) {
    unsigned emptied = 0;
    Reader units(aranges);
    while (!units.done()) {
        const std::size_t start = units.at();
        const std::uint64_t length = units.fixed(4);
        if (length >= 0xFFFFFFF0u || length > aranges.size() - units.at()) throw Malformed{};
        const std::size_t end = units.at() + static_cast<std::size_t>(length);
        if (units.fixed(2) != 2) throw Malformed{};
        units.skip(4);  // the unit's offset in .debug_info
        const unsigned address_size = static_cast<unsigned>(units.fixed(1));
        if ((address_size != 4 && address_size != 8) || units.fixed(1) != 0) throw Malformed{};
        const std::size_t tuple = 2 * address_size;
        std::size_t first = start + (units.at() - start + tuple - 1) / tuple * tuple;
        std::vector<std::size_t> discarded;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> kept;
        for (std::size_t at = first; at + tuple <= end; at += tuple) {
            Reader r(aranges, at);
            const std::uint64_t address = r.fixed(address_size), size = r.fixed(address_size);
            if (address == 0 && size == 0) break;
            if (address != 0 && !kept) kept = std::pair{address, size};
            if (address == 0) discarded.push_back(at);
        }
        for (const std::size_t at : discarded) {
            write_fixed(aranges, at, address_size, kept ? kept->first : 0);
            write_fixed(aranges, at + address_size, address_size, kept ? kept->second : 0);
            ++emptied;
        }
        units = Reader(aranges, end);
    }
    return emptied;
}

}  // namespace

std::optional<DiscardedDebugInfo> empty_discarded_ranges(std::span<std::uint8_t> info,
                                                        std::span<const std::uint8_t> abbrev,
                                                        std::span<std::uint8_t> rnglists,
                                                        std::span<std::uint8_t> aranges, std::string& error) {
    // Worked on copies: a section it cannot read is left whole.
    std::vector<std::uint8_t> new_info(info.begin(), info.end()), new_lists(rnglists.begin(), rnglists.end()),
        new_aranges(aranges.begin(), aranges.end());
    DiscardedDebugInfo result;
    try {
        result.entries = empty_info(new_info, abbrev);
        result.ranges = empty_rnglists(new_lists) + empty_aranges(new_aranges);
    } catch (const Malformed&) {
        error = "the debug information is not DWARF this step can read";
        return std::nullopt;
    }
    std::copy(new_info.begin(), new_info.end(), info.begin());
    std::copy(new_lists.begin(), new_lists.end(), rnglists.begin());
    std::copy(new_aranges.begin(), new_aranges.end(), aranges.begin());
    return result;
}

std::optional<DiscardedDebugInfo> empty_discarded_ranges(const std::string& path, std::string& error) {
    std::optional<sim::emu::ElfImage> image = sim::emu::ElfImage::load(path, error);
    if (!image) return std::nullopt;
    const sim::emu::Section* info = image->section(".debug_info");
    const sim::emu::Section* abbrev = image->section(".debug_abbrev");
    const sim::emu::Section* lists = image->section(".debug_rnglists");
    const sim::emu::Section* aranges = image->section(".debug_aranges");
    if (!info || !abbrev) return DiscardedDebugInfo{};  // no debug information
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto span_of = [&](const sim::emu::Section* s) -> std::optional<std::span<std::uint8_t>> {
        if (!s) return std::span<std::uint8_t>{};
        if (s->file_offset > bytes.size() || s->size > bytes.size() - s->file_offset) return std::nullopt;
        return std::span<std::uint8_t>(bytes.data() + s->file_offset, s->size);
    };
    const auto info_bytes = span_of(info), abbrev_bytes = span_of(abbrev), list_bytes = span_of(lists),
               aranges_bytes = span_of(aranges);
    if (!file || !info_bytes || !abbrev_bytes || !list_bytes || !aranges_bytes) {
        error = "cannot read the debug sections of " + path;
        return std::nullopt;
    }
    std::optional<DiscardedDebugInfo> result = empty_discarded_ranges(*info_bytes, *abbrev_bytes, *list_bytes, *aranges_bytes, error);
    if (!result) {
        error = path + ": " + error;
        return std::nullopt;
    }
    file.clear();  // the reading stopped at the end of the file
    for (const auto& [section, span] :
         {std::pair{info, *info_bytes}, std::pair{lists, *list_bytes}, std::pair{aranges, *aranges_bytes}}) {
        if (!section) continue;
        file.seekp(static_cast<std::streamoff>(section->file_offset));
        file.write(reinterpret_cast<const char*>(span.data()), static_cast<std::streamsize>(span.size()));
    }
    if (!file.flush()) {
        error = "cannot write " + path;
        return std::nullopt;
    }
    return result;
}

}  // namespace tools::image
