// The emulator's loader and runner refuse what the chip could not run, saying which file and
// why: small hand-made images, each wrong in one way.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/emu/board_memory.h"
#include "tests/emu/elf_builder.h"
#include "sim/emu/elf_image.h"
#include "sim/emu/emulator.h"
#include "board/host/host.h"

namespace {

using emu_test::ElfBuilder;
using sim::emu::ElfImage;
using sim::emu::Emulator;

using emu_test::kBoard;
using emu_test::kFlash;
using emu_test::kProgram;
using emu_test::kRam;
using emu_test::kSam7x;
using emu_test::kFlashSize;

enum class Program { hang, count };  // `b .`, or a loop that counts in r0 forever

// The smallest image this board's emulator runs: the reset vector leads to `program`,
// and every symbol the run needs is there (the idle function well away from it).
ElfBuilder tiny_image(Program program) {
    ElfBuilder b;
    std::vector<std::uint8_t> flash;
    if constexpr (kSam7x) {
        flash = ElfBuilder::words({0xEA00000Eu});  // b 0x40
        flash.resize(kProgram - kFlash, 0);
        const auto code = program == Program::hang ? ElfBuilder::words({0xEAFFFFFEu})                 // b .
                                                   : ElfBuilder::words({0xE2800001u, 0xEAFFFFFDu});  // add r0, #1; b
        flash.insert(flash.end(), code.begin(), code.end());
    } else {
        b.thumb = true;
        flash = ElfBuilder::words({kRam + 0x8000u, kProgram | 1u});  // SP, reset
        flash.resize(kProgram - kFlash, 0);
        const auto code = program == Program::hang ? ElfBuilder::halves({0xE7FEu})            // b .
                                                   : ElfBuilder::halves({0x3001u, 0xE7FDu});  // adds r0, #1; b
        flash.insert(flash.end(), code.begin(), code.end());
    }
    flash.resize(kProgram - kFlash + 0x40, 0);
    b.segments.push_back({kFlash, flash});
    b.symbols = {{"delay_ms", kProgram + 0x20}, {"demo_idle", kProgram + 0x30, 4}, {"showcase_pass", kProgram + 0x38}};
    for (const char* global : {"crystal", "x", "y"}) b.symbols.push_back({global, kRam, 4, false});
    return b;
}

std::string scratch(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(TFT32_BINARY_DIR) / "emu-test-output" /
                                      (std::string(sim::board_name(kBoard)) + "-loader");
    std::filesystem::create_directories(dir);
    return (dir / (name + ".elf")).string();
}

std::optional<ElfImage> load(const ElfBuilder& builder, const std::string& name, std::string& error) {
    const std::string path = scratch(name);
    EXPECT_TRUE(builder.write(path));
    return ElfImage::load(path, error);
}

sim::panel::ControllerChoice ili9325() {
    sim::panel::ControllerChoice choice;
    EXPECT_TRUE(sim::panel::ControllerChoice::parse("9325", choice));
    return choice;
}

// A machine and the emulator on it, or the reason create() gave.
struct TinyRun {
    TinyRun(const ElfImage& image, sim::emu::Options options) : machine(kBoard, ili9325()) {
        emulator = Emulator::create(machine, image, options, error);
    }
    sim::Machine machine;
    std::unique_ptr<Emulator> emulator;
    std::string error;
};

sim::emu::Options small_limits() {
    sim::emu::Options options;
    options.instruction_limit = 100'000;
    options.wall_clock_limit = std::chrono::seconds(30);
    return options;
}

TEST(StrictLoader, RefusesWhatIsNoLinkedArmImageNamingTheFileAndTheReason) {
    struct Case {
        const char* name;
        void (*spoil)(ElfBuilder&);
        const char* reason;
    };
    const Case cases[] = {
        {"no-program-headers", [](ElfBuilder& b) { b.program_headers = false; }, "has no program headers"},
        {"relocatable", [](ElfBuilder& b) { b.type = ET_REL; }, "is a relocatable object, not a linked image"},
        {"shared", [](ElfBuilder& b) { b.type = ET_DYN; }, "is a shared object"},
        {"i386", [](ElfBuilder& b) { b.machine = EM_386; }, "is built for ELF machine 3, not ARM"},
        {"huge-bss", [](ElfBuilder& b) { b.segments.push_back({kRam, {}, 0xFFFFFFFFu}); },
         "of 4294967295 bytes runs past the end of the address space"},
        {"data-run-past-the-top", [](ElfBuilder& b) { b.segments.push_back({kFlash + 0x200, {1, 2, 3, 4}, 0x100, 0xFFFFFF80u}); },
         "runs past the end of the address space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfBuilder b = tiny_image(Program::hang);
        c.spoil(b);
        std::string error;
        EXPECT_FALSE(load(b, c.name, error));
        EXPECT_NE(error.find(scratch(c.name)), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(ElfImage::load("/proc/self/exe", error));  // this test program: x86-64
    EXPECT_NE(error.find("/proc/self/exe is a 64-bit ELF file"), std::string::npos) << error;
    const std::string text = scratch("text");
    std::ofstream(text) << "not an image\n";
    EXPECT_FALSE(ElfImage::load(text, error));
    EXPECT_EQ(error, text + " is not an ELF file");
    EXPECT_FALSE(ElfImage::load(scratch("missing-file"), error));
    EXPECT_EQ(error, "cannot open " + scratch("missing-file") + ": No such file or directory");

    ASSERT_TRUE(load(tiny_image(Program::hang), "tiny", error)) << error << " (the unspoilt image loads)";
}

// The bytes of a sound image, spoilt in one place after it is written, as a disk or a cut-off
// copy would spoil it. Offsets come from the file's own headers.
struct RawElf {
    std::vector<std::uint8_t> bytes;
    Elf32_Ehdr header() const {
        Elf32_Ehdr h;
        std::memcpy(&h, bytes.data(), sizeof h);
        return h;
    }
    void set_header(const Elf32_Ehdr& h) { std::memcpy(bytes.data(), &h, sizeof h); }
    Elf32_Shdr section(std::size_t i) const {
        Elf32_Shdr sh;
        std::memcpy(&sh, bytes.data() + header().e_shoff + i * sizeof sh, sizeof sh);
        return sh;
    }
    void set_section(std::size_t i, const Elf32_Shdr& sh) {
        std::memcpy(bytes.data() + header().e_shoff + i * sizeof sh, &sh, sizeof sh);
    }
    // The builder's sections: 1 .symtab, 2 .strtab, 3 .shstrtab.
    static constexpr std::size_t kSymtab = 1, kStrtab = 2, kNames = 3;
};

RawElf raw_of(const ElfBuilder& builder, const std::string& path) {
    EXPECT_TRUE(builder.write(path));
    std::ifstream in(path, std::ios::binary);
    return {std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

TEST(StrictLoader, RefusesADamagedSectionOrSymbolTableSayingWhatIsDamaged) {
    struct Case {
        const char* name;
        void (*spoil)(RawElf&);
        const char* reason;
    };
    const Case cases[] = {
        {"truncated", [](RawElf& e) { e.bytes.resize(e.bytes.size() - 20); },
         "the section table (4 entries at offset"},
        {"section-entry-size", [](RawElf& e) { auto h = e.header(); h.e_shentsize = 32; e.set_header(h); },
         "the section table is damaged: its entries are 32 bytes, not 40"},
        {"section-table-offset", [](RawElf& e) { auto h = e.header(); h.e_shoff = 0x7FFFFFF0u; e.set_header(h); },
         "runs past the end of the file"},
        {"no-name-table", [](RawElf& e) { auto h = e.header(); h.e_shstrndx = 9; e.set_header(h); },
         "it names no section name table"},
        {"name-table-of-symbols", [](RawElf& e) { auto h = e.header(); h.e_shstrndx = RawElf::kSymtab; e.set_header(h); },
         "section name table (section 1) is no string table"},
        {"section-name-outside", [](RawElf& e) { auto sh = e.section(RawElf::kStrtab); sh.sh_name = 5000; e.set_section(RawElf::kStrtab, sh); },
         "the name of section 2 lies outside the section name table"},
        {"symbol-entry-size", [](RawElf& e) { auto sh = e.section(RawElf::kSymtab); sh.sh_entsize = 0; e.set_section(RawElf::kSymtab, sh); },
         "the symbol table .symtab is damaged: its entries are 0 bytes, not 16"},
        {"symbol-names-nowhere", [](RawElf& e) { auto sh = e.section(RawElf::kSymtab); sh.sh_link = 0; e.set_section(RawElf::kSymtab, sh); },
         "its names are in section 0, which is no string table"},
        {"symbol-name-outside", [](RawElf& e) {
             // The first real symbol's name, past the end of .strtab.
             const Elf32_Shdr symtab = e.section(RawElf::kSymtab);
             Elf32_Sym sym;
             std::memcpy(&sym, e.bytes.data() + symtab.sh_offset + sizeof sym, sizeof sym);
             sym.st_name = 100000;
             std::memcpy(e.bytes.data() + symtab.sh_offset + sizeof sym, &sym, sizeof sym);
         },
         "the name of symbol 1 lies outside its string table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch(std::string("damaged-") + c.name);
        RawElf elf = raw_of(tiny_image(Program::hang), path);
        c.spoil(elf);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(elf.bytes.data()), static_cast<std::streamsize>(elf.bytes.size()));
        std::string error;
        EXPECT_FALSE(ElfImage::load(path, error));
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The same bytes from memory say the same.
        std::string from_memory;
        EXPECT_FALSE(ElfImage::from_bytes({reinterpret_cast<const char*>(elf.bytes.data()), elf.bytes.size()}, path,
                                          from_memory));
        EXPECT_EQ(from_memory, error);
    }
}

TEST(StrictLoader, RefusesEmptyOrOverlappingLoadSegments) {
    struct Case {
        const char* name;
        std::vector<ElfBuilder::Segment> extra;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {{kRam, {}, 0}}, "segment 1 at 0x" },
        {"over-the-code", {{kFlash + 0x40, {1, 2, 3, 4}}}, "segments 0 and 1 overlap where they are loaded"},
        {"same-run-address", {{kFlash + 0x200, {1, 2, 3, 4}, 0, kRam}, {kFlash + 0x300, {5, 6, 7, 8}, 0, kRam + 2}},
         "segments 1 and 2 overlap where they are run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfBuilder b = tiny_image(Program::hang);
        b.segments.insert(b.segments.end(), c.extra.begin(), c.extra.end());
        std::string error;
        EXPECT_FALSE(load(b, c.name, error));
        EXPECT_EQ(error.rfind(scratch(c.name) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    ElfBuilder empty = tiny_image(Program::hang);
    empty.segments.push_back({kRam, {}, 0});
    load(empty, "empty", error);
    EXPECT_NE(error.find(" is empty: a loadable segment with no bytes to load"), std::string::npos) << error;
    // Side by side, touching but not sharing a byte, they load.
    ElfBuilder adjacent = tiny_image(Program::hang);
    const std::uint32_t end = kFlash + static_cast<std::uint32_t>(adjacent.segments.front().bytes.size());
    adjacent.segments.push_back({end, {1, 2, 3, 4}});
    EXPECT_TRUE(load(adjacent, "adjacent", error)) << error;
}

TEST(StrictLoader, RefusesSegmentsOutsideTheBoardsMemoriesOrLargerThanThem) {
    struct Case {
        const char* name;
        ElfBuilder::Segment extra;
        std::string reason;
    };
    const Case cases[] = {
        {"outside", {0x30000000u, {1, 2, 3, 4}}, "the segment loaded at 0x30000000 lies outside the " +
                                                     std::string(sim::board_name(kBoard)) + "'s memories"},
        {"larger-than-flash", {kFlash + 0x200, {}, kFlashSize}, "runs past the end of the flash"},
        {"bss-larger-than-ram", {kRam + 0x100, {}, 0x100000u}, "runs past the end of the SRAM"},
        {"data-run-outside", {kFlash + 0x200, {1, 2, 3, 4}, 0, 0x30000000u}, "the segment run at 0x30000000 lies outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfBuilder b = tiny_image(Program::hang);
        b.segments.push_back(c.extra);
        std::string error;
        const std::optional<ElfImage> image = load(b, c.name, error);
        ASSERT_TRUE(image) << error;
        const TinyRun run(*image, small_limits());
        EXPECT_FALSE(run.emulator);
        EXPECT_EQ(run.error.rfind(scratch(c.name) + ": ", 0), 0u) << run.error;
        EXPECT_NE(run.error.find(c.reason), std::string::npos) << run.error;
    }
}

TEST(StrictLoader, RefusesAnImageWithoutTheSymbolsTheRunNeedsNamingEach) {
    ElfBuilder stripped = tiny_image(Program::hang);
    stripped.symbols.clear();
    std::string error;
    const std::optional<ElfImage> image = load(stripped, "stripped", error);
    ASSERT_TRUE(image) << error;
    const TinyRun run(*image, small_limits());
    EXPECT_FALSE(run.emulator);
    EXPECT_EQ(run.error, scratch("stripped") + " lacks symbols the run needs: " +
                             (kSam7x ? "" : "showcase_pass, ") + "demo_idle, tft32_idle or main for the end of the run");

    if constexpr (kSam7x) {
        // The globals only matter to the skipped loops.
        ElfBuilder without_globals = tiny_image(Program::hang);
        std::erase_if(without_globals.symbols, [](const ElfBuilder::Sym& s) { return !s.function; });
        const std::optional<ElfImage> real = load(without_globals, "without-globals", error);
        ASSERT_TRUE(real) << error;
        sim::emu::Options options = small_limits();
        options.real_delays = true;
        EXPECT_TRUE(TinyRun(*real, options).emulator);
        options.real_delays = false;
        const TinyRun skipping(*real, options);
        EXPECT_NE(skipping.error.find("crystal, x and y for skipping"), std::string::npos) << skipping.error;
    }
}

TEST(StrictRunner, OnlyTheIdleFunctionsOwnLoopEndsTheDemo) {
    std::string error;
    const std::optional<ElfImage> hang = load(tiny_image(Program::hang), "hang", error);
    ASSERT_TRUE(hang) << error;
    TinyRun elsewhere(*hang, small_limits());
    ASSERT_TRUE(elsewhere.emulator) << elsewhere.error;
    const sim::emu::Outcome outcome = elsewhere.emulator->run_demo();
    EXPECT_EQ(outcome.kind, sim::emu::Outcome::Kind::fault) << outcome.message;
    EXPECT_EQ(outcome.message.rfind("the image hangs in an endless loop at ", 0), 0u) << outcome.message;
    EXPECT_LT(elsewhere.emulator->instructions(), 10u) << "found at once, not at the instruction limit";

    // An application's end: the library's idle function (on the LPC17xx: an image without
    // the repeating showcase).
    ElfBuilder idle = tiny_image(Program::hang);
    std::erase_if(idle.symbols, [](const ElfBuilder::Sym& s) { return s.name == "showcase_pass" || s.name == "demo_idle"; });
    idle.symbols.push_back({"tft32_idle", kProgram, kSam7x ? 4u : 2u});
    const std::optional<ElfImage> image = load(idle, "idle", error);
    ASSERT_TRUE(image) << error;
    TinyRun in_idle(*image, small_limits());
    ASSERT_TRUE(in_idle.emulator) << in_idle.error;
    const sim::emu::Outcome ended = in_idle.emulator->run_demo();
    EXPECT_TRUE(ended.ok()) << ended.message;
    EXPECT_NE(ended.message.find("idle"), std::string::npos) << ended.message;
}

TEST(StrictRunner, TheInstructionAndWallClockLimitsStopALoopingImage) {
    std::string error;
    const std::optional<ElfImage> image = load(tiny_image(Program::count), "count", error);
    ASSERT_TRUE(image) << error;

    TinyRun capped(*image, small_limits());
    ASSERT_TRUE(capped.emulator) << capped.error;
    const sim::emu::Outcome by_count = capped.emulator->run_demo();
    EXPECT_EQ(by_count.kind, sim::emu::Outcome::Kind::limit) << by_count.message;
    EXPECT_NE(by_count.message.find("instructions (the limit)"), std::string::npos) << by_count.message;
    EXPECT_GE(capped.emulator->instructions(), 100'000u);
    EXPECT_LT(capped.emulator->instructions(), 100'010u) << "stopped within a block of the cap";

    sim::emu::Options options;
    options.instruction_limit = ~std::uint64_t{0};
    options.wall_clock_limit = std::chrono::seconds(1);
    TinyRun timed(*image, options);
    ASSERT_TRUE(timed.emulator) << timed.error;
    const sim::emu::Outcome by_time = timed.emulator->run_demo();
    EXPECT_EQ(by_time.kind, sim::emu::Outcome::Kind::limit) << by_time.message;
    EXPECT_NE(by_time.message.find("1 s of wall-clock time (the limit)"), std::string::npos) << by_time.message;
}

TEST(StrictRunner, TheVirtualTimeLimitEndsAnEndlessLoopAsTheApplicationsNormalEnd) {
    std::string error;
    const std::optional<ElfImage> image = load(tiny_image(Program::count), "count-virtual", error);
    ASSERT_TRUE(image) << error;
    sim::emu::Options options;
    options.virtual_time_limit_ms = 5;
    TinyRun run(*image, options);
    ASSERT_TRUE(run.emulator) << run.error;
    const sim::emu::Outcome outcome = run.emulator->run_demo();
    EXPECT_EQ(outcome.kind, sim::emu::Outcome::Kind::ran_to_limit) << outcome.message;
    EXPECT_EQ(outcome.message.rfind("still running after 5 ms of virtual time (the limit) at ", 0), 0u) << outcome.message;
    const std::uint64_t limit = 5u * run.machine.clock().hz() / 1000u;
    EXPECT_GE(run.machine.clock().cycles(), limit);
    EXPECT_LT(run.machine.clock().cycles(), limit + 16u) << "stopped within a block of the limit";
}

TEST(StrictRunner, MessagesNameCxxFunctionsAsTheSourceSpellsThem) {
    // The loop where no idle function is: a hang, named by the mangled symbol that holds it.
    ElfBuilder b = tiny_image(Program::hang);
    b.symbols.push_back({"_ZN3bus14write_repeatedEtm", kProgram, 4});
    std::string error;
    const std::optional<ElfImage> image = load(b, "mangled", error);
    ASSERT_TRUE(image) << error;
    const struct {
        std::uint32_t address;
        std::string described;
    } cases[] = {
        {kProgram, " in bus::write_repeated(unsigned short, unsigned long)"},
        {kProgram + 2, " in bus::write_repeated(unsigned short, unsigned long)+0x2"},
        {kProgram + 0x20, " in delay_ms"},  // a C name stays as it is
    };
    for (const auto& c : cases) {
        const std::string text = image->describe(c.address);
        EXPECT_NE(text.find(c.described), std::string::npos) << text;
        EXPECT_EQ(text.find("_ZN"), std::string::npos) << text;
    }
    // The run's own message: the SAM7X's tiny image runs in the flash's mirror at 0, which
    // its symbols do not cover; the address there is named by the flash address it shows.
    TinyRun run(*image, small_limits());
    ASSERT_TRUE(run.emulator) << run.error;
    const sim::emu::Outcome outcome = run.emulator->run_demo();
    EXPECT_NE(outcome.message.find("in bus::write_repeated(unsigned short, unsigned long)"), std::string::npos)
        << outcome.message;
    EXPECT_EQ(outcome.message.find("outside the image"), std::string::npos) << outcome.message;
    if constexpr (kSam7x) {
        EXPECT_NE(outcome.message.find("(run from the flash's mirror at 0x00000040)"), std::string::npos)
            << outcome.message;
        EXPECT_EQ(run.emulator->describe(kProgram - kFlash), image->describe(kProgram) +
                                                                 " (run from the flash's mirror at 0x00000040)");
    }
    EXPECT_EQ(run.emulator->describe(kProgram + 2), image->describe(kProgram + 2)) << "the flash itself, as it is";
}

}  // namespace

namespace {

std::string hex8(std::uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Addresses in fault messages are named by what holds them: the function around them, else
// the section, else nothing of the image; never a far function below.
TEST(FaultAddresses, AreNamedByTheFunctionOrSectionThatHoldsThem) {
    std::string error;
    const std::optional<ElfImage> image = ElfImage::load(TFT32_EMU_IMAGE, error);
    ASSERT_TRUE(image) << error;
    const std::optional<std::uint32_t> clear = image->address_of("LCD_Clear");
    ASSERT_TRUE(clear);
    EXPECT_EQ(image->describe(*clear + 2), hex8(*clear + 2) + " in LCD_Clear+0x2");
    const sim::emu::Section* bss = image->section(".bss");
    ASSERT_TRUE(bss && bss->size > 8);
    const std::string in_bss = image->describe(bss->address + bss->size - 1);
    EXPECT_NE(in_bss.find(" in "), std::string::npos) << in_bss;
    for (const std::uint32_t far : {0xFFFFF000u, 0x0FF00000u, 0xE000ED00u}) {
        const std::string named = image->describe(far);
        EXPECT_EQ(named, hex8(far) + ", outside the image") << named;
    }
}

}  // namespace
