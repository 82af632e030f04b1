#include "tests/images/image_checks.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "tests/images/armv4t.h"
#include "tests/images/intel_hex.h"

namespace tests::images {

namespace {

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::uint32_t word_at(const std::vector<std::uint8_t>& bytes, std::size_t index) {
    const std::size_t at = index * 4;
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

// The stored contents laid out by load address, as objcopy -O binary does.
FlatImage stored_contents(const ImageContents& image) {
    std::vector<const sim::emu::Section*> stored;
    for (const sim::emu::Section& s : image.sections)
        if (s.loaded() && !s.bytes.empty()) stored.push_back(&s);
    std::sort(stored.begin(), stored.end(), [](auto* a, auto* b) { return a->load_address < b->load_address; });
    FlatImage flat;
    if (stored.empty()) return flat;
    flat.base = stored.front()->load_address;
    for (const sim::emu::Section* s : stored) {
        const std::size_t at = s->load_address - flat.base;
        if (flat.bytes.size() < at + s->bytes.size()) flat.bytes.resize(at + s->bytes.size(), 0);
        std::copy(s->bytes.begin(), s->bytes.end(), flat.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return flat;
}

Faults lpc17xx_vectors(const ImageContents& image, const BoardLayout& board, const std::vector<std::uint8_t>& v) {
    if (v.size() < 4 * (1 + board.handlers.size()) || v.size() < 32) return {"the vector table holds fewer than 8 words"};
    Faults faults;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 8; ++i) sum += word_at(v, i);
    if (sum != 0) faults.push_back("words 0-7 of the vector table sum to " + hex(sum) + ", not 0: the boot ROM would not start the image");
    const sim::emu::Symbol* stack_top = image.find("__stack_end__");
    if (!stack_top) faults.push_back("no symbol __stack_end__");
    else if (word_at(v, 0) != stack_top->address)
        faults.push_back("word 0 (initial stack pointer) is " + hex(word_at(v, 0)) + ", not the top of the main stack");
    for (std::size_t i = 0; i < board.handlers.size(); ++i) {
        const std::uint32_t word = word_at(v, i + 1);
        const std::string which = "vector " + std::to_string(i + 1) + " (" + board.handlers[i] + ") is " + hex(word);
        const sim::emu::Symbol* handler = image.find(board.handlers[i]);
        const std::uint32_t address = word & ~1u;
        if ((word & 1) == 0) faults.push_back(which + ": even, so not a Thumb address");
        else if (address < board.flash_start || address >= board.flash_end) faults.push_back(which + ": outside the flash");
        else if (!handler || handler->address != address) faults.push_back(which + ", not the handler's address");
    }
    return faults;
}

Faults sam7x_vectors(const ImageContents& image, const BoardLayout& board, const std::vector<std::uint8_t>& v) {
    if (v.size() < 4 * board.handlers.size()) return {"the vector table holds fewer than " + std::to_string(board.handlers.size()) + " words"};
    Faults faults;
    for (std::size_t i = 0; i < board.handlers.size(); ++i) {
        const std::uint32_t vector_address = static_cast<std::uint32_t>(i * 4);  // in the mirror at 0
        const std::uint32_t instruction = word_at(v, i);
        const std::string which = "vector " + std::to_string(i) + " (" + board.handlers[i] + ")";
        std::uint32_t target = 0;
        if ((instruction & 0xFFFFF000u) == 0xE59FF000u) {
            // ldr pc, [pc, #offset]: the PC reads as the vector's address + 8.
            const std::uint32_t literal = vector_address + 8 + (instruction & 0xFFF);
            if (literal % 4 != 0 || literal / 4 >= v.size() / 4) {
                faults.push_back(which + " loads the PC from " + hex(literal) + ", outside the vector table");
                continue;
            }
            target = word_at(v, literal / 4);
        } else if ((instruction & 0xFF000000u) == 0xEA000000u) {
            // b: PC-relative, so from the mirror it stays in the mirror, the flash's image.
            std::int32_t offset = static_cast<std::int32_t>(instruction & 0xFFFFFF);
            if (offset >= 0x800000) offset -= 0x1000000;
            target = board.flash_start + vector_address + 8 + static_cast<std::uint32_t>(offset * 4);
        } else {
            faults.push_back(which + " is " + hex(instruction) + ": neither ldr pc, [pc, #n] nor b");
            continue;
        }
        const sim::emu::Symbol* handler = image.find(board.handlers[i]);
        if (target < board.flash_start || target >= board.flash_end)
            faults.push_back(which + " leads to " + hex(target) + ", outside the flash");
        else if (!handler || handler->address != target)
            faults.push_back(which + " leads to " + hex(target) + ", not to " + board.handlers[i]);
    }
    return faults;
}

}  // namespace

ImageContents ImageContents::of(const sim::emu::ElfImage& image) {
    return {image.sections(), image.symbols(), image.mapping_symbols()};
}

const sim::emu::Symbol* ImageContents::find(const std::string& name) const {
    for (const sim::emu::Symbol& s : symbols)
        if (s.name == name) return &s;
    return nullptr;
}

const sim::emu::Section* ImageContents::section(const std::string& name) const {
    for (const sim::emu::Section& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

const BoardLayout& sam7x_layout() {
    static const BoardLayout layout{
        .name = "sam7x",
        .flash_start = 0x00100000, .flash_end = 0x00140000,
        .ram_start = 0x00200000, .ram_end = 0x00210000,
        .stacks = {{"__stack_usr", 1024}, {"__stack_irq", 128}, {"__stack_svc", 8},
                   {"__stack_fiq", 0}, {"__stack_abt", 0}, {"__stack_und", 0}},
        .handlers = {"Reset_Handler", "Undefined_Handler", "SWI_Handler", "PrefetchAbort_Handler",
                     "DataAbort_Handler", "Reserved_Handler", "IRQ_Handler", "FIQ_Handler"},
        .more_symbols = {"LowLevelInit"},
        .showcase_handlers = {"demo_idle"},
        .cortex_m = false,
        .sram_code_limit = 16384,  // __ramfunc_limit__ of the linker script
    };
    return layout;
}

const BoardLayout& lpc17xx_layout() {
    static const BoardLayout layout{
        .name = "lpc17xx",
        .flash_start = 0x00000000, .flash_end = 0x00080000,
        .ram_start = 0x10000000, .ram_end = 0x10008000,
        .stacks = {{"__stack", 512}},
        .handlers = {"Reset_Handler", "NMI_Handler", "HardFault_Handler", "MemManage_Handler",
                     "BusFault_Handler", "UsageFault_Handler"},
        .more_symbols = {"SystemInit", "SVC_Handler", "DebugMon_Handler", "PendSV_Handler", "SysTick_Handler",
                         "Default_Handler"},
        .showcase_handlers = {},
        .cortex_m = true,
    };
    return layout;
}

Faults heap_allocators(const ImageContents& image) {
    static const char* const heap[] = {"malloc", "free", "calloc", "realloc", "_malloc_r", "_free_r", "_calloc_r",
                                       "_realloc_r", "_sbrk", "_sbrk_r", "sbrk", "__malloc_av_", "__malloc_sbrk_base"};
    Faults faults;
    for (const char* name : heap)
        if (image.find(name)) faults.push_back(std::string("links the heap function ") + name + " (the .map says what pulled it in)");
    return faults;
}

Faults later_instructions(const ImageContents& image) {
    Faults faults;
    for (const LaterInstruction& i : find_later_instructions(image.sections, image.mapping)) {
        char text[64];
        std::snprintf(text, sizeof text, i.thumb && i.encoding > 0xFFFF ? "%08X (Thumb)" : i.thumb ? "%04X (Thumb)" : "%08X", i.encoding);
        faults.push_back(hex(i.address) + ": " + text + " is not an ARMv4T instruction");
    }
    return faults;
}

Faults vector_table(const ImageContents& image, const BoardLayout& board) {
    const sim::emu::Section* vectors = image.section(".isr_vector");
    if (!vectors || !vectors->loaded()) return {"no .isr_vector section"};
    if (board.cortex_m) return lpc17xx_vectors(image, board, vectors->bytes);
    return sam7x_vectors(image, board, vectors->bytes);
}

Faults stack_sizes(const ImageContents& image, const BoardLayout& board) {
    struct Area {
        std::string name;
        std::uint32_t start, end;
    };
    Faults faults;
    std::vector<Area> areas;
    const sim::emu::Symbol* data_start = image.find("__data_start__");
    const sim::emu::Symbol* bss_end = image.find("__bss_end__");
    if (!data_start || !bss_end) return {"no __data_start__ or __bss_end__ symbol"};
    areas.push_back({"static data", data_start->address, bss_end->address});
    for (const Stack& stack : board.stacks) {
        const sim::emu::Symbol* start = image.find(stack.prefix + "_start__");
        const sim::emu::Symbol* end = image.find(stack.prefix + "_end__");
        if (!start || !end) {
            faults.push_back("no symbols " + stack.prefix + "_start__ and _end__");
            continue;
        }
        const std::int64_t size = std::int64_t{end->address} - start->address;
        if (size != stack.size)
            faults.push_back(stack.prefix + " stack is " + std::to_string(size) + " bytes, specified " + std::to_string(stack.size));
        if (start->address < board.ram_start || end->address > board.ram_end || size < 0)
            faults.push_back(stack.prefix + " stack lies outside SRAM");
        if (end->address % 8 != 0) faults.push_back(stack.prefix + " stack top is not 8-byte aligned");
        if (size > 0) areas.push_back({stack.prefix + " stack", start->address, end->address});
    }
    const sim::emu::Symbol* code_start = image.find("__ramfunc_start__");
    const sim::emu::Symbol* code_end = image.find("__ramfunc_end__");
    if (code_start && code_end && code_end->address > code_start->address)
        areas.push_back({"SRAM code", code_start->address, code_end->address});
    for (std::size_t i = 0; i < areas.size(); ++i)
        for (std::size_t j = i + 1; j < areas.size(); ++j)
            if (areas[i].start < areas[j].end && areas[j].start < areas[i].end)
                faults.push_back(areas[i].name + " and " + areas[j].name + " overlap");
    return faults;
}

Faults derived_files(const ImageContents& image, std::istream& hex_file, std::span<const std::uint8_t> bin) {
    const FlatImage elf = stored_contents(image);
    Faults faults;
    if (!std::equal(bin.begin(), bin.end(), elf.bytes.begin(), elf.bytes.end()))
        faults.push_back("the .bin (" + std::to_string(bin.size()) + " bytes) differs from the ELF's contents (" +
                         std::to_string(elf.bytes.size()) + " bytes)");
    std::string error;
    const std::optional<FlatImage> from_hex = read_intel_hex(hex_file, error);
    if (!from_hex) faults.push_back("the .hex is unreadable: " + error);
    else if (from_hex->base != elf.base || from_hex->bytes != elf.bytes)
        faults.push_back("the .hex (" + std::to_string(from_hex->bytes.size()) + " bytes at " + hex(from_hex->base) +
                         ") differs from the ELF's contents (" + std::to_string(elf.bytes.size()) + " bytes at " +
                         hex(elf.base) + ")");
    return faults;
}

Faults static_initialisers(const ImageContents& image) {
    const sim::emu::Symbol* start = image.find("__init_array_start__");
    const sim::emu::Symbol* end = image.find("__init_array_end__");
    if (!start || !end) return {"no symbols __init_array_start__ and __init_array_end__"};
    if (end->address == start->address) return {};
    return {"runs " + std::to_string((std::int64_t{end->address} - start->address) / 4) +
            " static initialiser(s) before main (the .init_array lines of the .map name their objects)"};
}

Faults debugger_symbols(const ImageContents& image, const BoardLayout& board, bool showcase) {
    std::vector<std::string> names = {"main", "delay_ms", "__vectors_start__", "__vectors_end__", "__data_start__",
                                      "__data_end__", "__data_load__", "__bss_start__", "__bss_end__"};
    names.insert(names.end(), board.handlers.begin(), board.handlers.end());
    names.insert(names.end(), board.more_symbols.begin(), board.more_symbols.end());
    for (const Stack& stack : board.stacks) {
        names.push_back(stack.prefix + "_start__");
        names.push_back(stack.prefix + "_end__");
    }
    std::vector<std::string> distinct = board.handlers;
    for (const std::string& name : board.more_symbols)
        if (name.ends_with("_Handler")) distinct.push_back(name);
    if (showcase) {
        names.insert(names.end(), board.showcase_handlers.begin(), board.showcase_handlers.end());
        distinct.insert(distinct.end(), board.showcase_handlers.begin(), board.showcase_handlers.end());
    }
    Faults faults;
    for (const std::string& name : names)
        if (!image.find(name)) faults.push_back("no symbol " + name);
    std::set<std::uint32_t> seen;
    for (const std::string& name : distinct)
        if (const sim::emu::Symbol* s = image.find(name); s && !seen.insert(s->address).second)
            faults.push_back(name + " shares its address with another handler");
    return faults;
}

Faults sram_code_section(const ImageContents& image, const BoardLayout& board) {
    Faults faults;
    auto in_ram = [&](std::uint32_t a) { return a >= board.ram_start && a < board.ram_end; };
    const sim::emu::Section* code = image.section(".ramfunc");
    for (const sim::emu::Section& s : image.sections)
        if (s.allocated && s.executable && s.size != 0 && in_ram(s.address) && &s != code)
            faults.push_back(s.name + " is code run from SRAM outside .ramfunc: the reset handler does not copy it");
    if (board.sram_code_limit == 0) {
        if (code && code->size != 0) faults.push_back(".ramfunc holds " + std::to_string(code->size) + " bytes: the " + board.name + " runs no code from SRAM");
        return faults;
    }
    const sim::emu::Symbol* start = image.find("__ramfunc_start__");
    const sim::emu::Symbol* end = image.find("__ramfunc_end__");
    const sim::emu::Symbol* load = image.find("__ramfunc_load__");
    if (!start || !end || !load) {
        faults.push_back("no symbols __ramfunc_start__, __ramfunc_end__ and __ramfunc_load__");
        return faults;
    }
    if (end->address < start->address) {
        faults.push_back("__ramfunc_end__ " + hex(end->address) + " lies below __ramfunc_start__ " + hex(start->address));
        return faults;
    }
    const std::uint32_t size = end->address - start->address;
    if ((start->address | end->address | load->address) % 4 != 0)
        faults.push_back("the SRAM code's bounds are not word-aligned: the reset handler copies whole words");
    if (!in_ram(start->address) || end->address > board.ram_end)
        faults.push_back("the SRAM code [" + hex(start->address) + ", " + hex(end->address) + ") lies outside SRAM");
    if (load->address < board.flash_start || load->address > board.flash_end || size > board.flash_end - load->address)
        faults.push_back("the SRAM code is stored at " + hex(load->address) + ", outside the flash");
    if (size > board.sram_code_limit)
        faults.push_back(std::to_string(size) + " bytes of code in SRAM, more than the " +
                         std::to_string(board.sram_code_limit) + " allowed");
    if (!code || code->size == 0) {
        if (size != 0) faults.push_back("the SRAM code's bounds span " + std::to_string(size) + " bytes, but .ramfunc is empty");
        return faults;
    }
    if (!code->executable || !code->loaded()) faults.push_back(".ramfunc is not code stored in the image");
    if (code->address < start->address || code->address - start->address > size || code->size > end->address - code->address)
        faults.push_back(".ramfunc [" + hex(code->address) + ", " + hex(code->address + code->size) +
                         ") is not within the span the reset handler copies, [" + hex(start->address) + ", " +
                         hex(end->address) + ")");
    else if (code->load_address != load->address + (code->address - start->address))
        faults.push_back(".ramfunc is stored at " + hex(code->load_address) + ", but the reset handler copies it from " +
                         hex(load->address + (code->address - start->address)));
    return faults;
}

namespace {

// ARM-state encodings of the copy loop (ARM ARM A5.2, A5.1, A4.1.5).
struct ArmWord {
    std::uint32_t word;
    unsigned field(unsigned shift) const { return (word >> shift) & 0xFu; }
    bool literal_load() const { return (word & 0xFF7F0000u) == 0xE51F0000u; }         // ldr rd, [pc, #+-imm]
    bool compare() const { return (word & 0xFFF0FFF0u) == 0xE1500000u; }              // cmp rn, rm
    bool post_indexed_load() const { return (word & 0x0FF00FFFu) == 0x04900004u; }    // ldr<c> rt, [rn], #4
    bool post_indexed_store() const { return (word & 0x0FF00FFFu) == 0x04800004u; }   // str<c> rt, [rn], #4
    bool branch() const { return (word & 0x0E000000u) == 0x0A000000u; }                 // b<c>, bl<c>
    bool conditional() const { return (word >> 28) < 0xE; }
    std::uint32_t branch_target(std::uint32_t at) const {
        const std::int32_t offset = static_cast<std::int32_t>(word << 8) >> 6;  // signed, in bytes
        return at + 8 + static_cast<std::uint32_t>(offset);
    }
};

}  // namespace

Faults sram_code_copied(const ImageContents& image) {
    const sim::emu::Symbol* reset = image.find("Reset_Handler");
    const sim::emu::Symbol* start = image.find("__ramfunc_start__");
    const sim::emu::Symbol* end = image.find("__ramfunc_end__");
    const sim::emu::Symbol* load = image.find("__ramfunc_load__");
    if (!reset || !start || !end || !load) return {"no symbols Reset_Handler, __ramfunc_start__, __ramfunc_end__ and __ramfunc_load__"};
    const sim::emu::Section* text = nullptr;
    for (const sim::emu::Section& s : image.sections)
        if (s.executable && s.loaded() && reset->address >= s.address && reset->address - s.address < s.bytes.size()) text = &s;
    if (!text) return {"Reset_Handler lies in no stored code"};
    const std::uint32_t section_end = text->address + static_cast<std::uint32_t>(text->bytes.size());
    auto word = [&](std::uint32_t at) { return ArmWord{word_at(text->bytes, (at - text->address) / 4)}; };
    auto literal = [&](std::uint32_t at, std::uint32_t& value) {
        const ArmWord w = word(at);
        if (!w.literal_load()) return false;
        const std::uint32_t imm = w.word & 0xFFFu;
        const std::uint32_t from = (w.word >> 23) & 1u ? at + 8 + imm : at + 8 - imm;
        if (from % 4 != 0 || from < text->address || from + 4 > section_end) return false;
        value = word(from).word;
        return true;
    };
    const std::uint32_t first = reset->address & ~3u;
    const std::uint32_t last = std::min(section_end, reset->size != 0 ? reset->address + reset->size : section_end);
    constexpr std::uint32_t kLoopReach = 8 * 4;  // the loop follows its set-up within eight instructions
    for (std::uint32_t at = first; at + 12 <= last; at += 4) {
        std::uint32_t from = 0, to = 0, stop = 0;
        if (!literal(at, from) || !literal(at + 4, to) || !literal(at + 8, stop)) continue;
        if (from != load->address || to != start->address || stop != end->address) continue;
        const unsigned source = word(at).field(12), destination = word(at + 4).field(12), limit = word(at + 8).field(12);
        std::uint32_t compare = 0;
        bool loads = false, stores = false;
        unsigned moved = 16;
        // The loop: from the compare to the first branch after it.
        for (std::uint32_t i = at + 12; i < last && i < at + 12 + kLoopReach; i += 4) {
            const ArmWord w = word(i);
            if (!compare) {
                if (w.compare() && w.field(16) == destination && w.field(0) == limit) compare = i;
            } else if (w.post_indexed_load() && w.field(16) == source) {
                loads = true;
                moved = w.field(12);
            } else if (loads && w.post_indexed_store() && w.field(16) == destination && w.field(12) == moved) {
                stores = true;
            } else if (w.branch()) {
                if (stores && w.conditional() && w.branch_target(i) == compare) return {};
                break;
            }
        }
    }
    return {"the reset handler has no loop that copies __ramfunc_load__ " + hex(load->address) + " to [" +
            hex(start->address) + ", " + hex(end->address) + ")"};
}

}  // namespace tests::images

namespace tests::images {

std::uint32_t static_ram_of_archive(std::istream& map, const std::string& archive) {
    std::uint32_t total = 0;
    bool linked = false;
    std::string line;
    std::string pending;  // an input section whose name filled its line: address, size and file follow
    while (std::getline(map, line)) {
        if (!linked) {
            linked = line.starts_with("Linker script and memory map");
            continue;
        }
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        std::string section;
        if (line.starts_with(" .bss") || line.starts_with(" .data")) {
            section = first;
        } else if (!pending.empty() && line.starts_with("  ")) {
            section = pending;
            fields.clear();
            fields.str(line);
        }
        pending.clear();
        if (section.empty()) continue;
        std::string address, size, file;
        if (!(fields >> address)) {
            pending = section;
            continue;
        }
        if (!(fields >> size >> file) || !address.starts_with("0x") || !size.starts_with("0x")) continue;
        if (file.find(archive + "(") == 0 || file.find("/" + archive + "(") != std::string::npos)
            total += static_cast<std::uint32_t>(std::stoul(size, nullptr, 16));
    }
    return total;
}

}  // namespace tests::images
