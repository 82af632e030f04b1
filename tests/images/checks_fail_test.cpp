// Each check of the images fails where it should: one small broken input per check (a
// copy of an image with one word altered, a .hex with one byte changed, a faked symbol
// table), and the instruction decoder against a table of encodings from the ARM ARM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sim/emu/elf_image.h"
#include "tests/images/armv4t.h"
#include "tests/images/image_checks.h"
#include "tests/images/images.h"
#include "tests/images/intel_hex.h"
#include "tools/image/post_link.h"

namespace tests::images {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Contains;

ImageContents load_contents(const ImageCase& image) {
    std::string error;
    const std::optional<sim::emu::ElfImage> elf = sim::emu::ElfImage::load(image.elf().string(), error);
    if (!elf) ADD_FAILURE() << error << " (build the images first: make images)";
    return elf ? ImageContents::of(*elf) : ImageContents{};
}

sim::emu::Symbol* symbol(ImageContents& image, const std::string& name) {
    for (sim::emu::Symbol& s : image.symbols)
        if (s.name == name) return &s;
    ADD_FAILURE() << "no symbol " << name;
    static sim::emu::Symbol none;
    return &none;
}

std::vector<std::uint8_t>& vector_bytes(ImageContents& image) {
    for (sim::emu::Section& s : image.sections)
        if (s.name == ".isr_vector") return s.bytes;
    ADD_FAILURE() << "no .isr_vector";
    static std::vector<std::uint8_t> none(64);
    return none;
}

void set_word(std::vector<std::uint8_t>& bytes, std::size_t index, std::uint32_t word) {
    for (std::size_t i = 0; i < 4; ++i) bytes[index * 4 + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

std::string joined(const Faults& faults) {
    std::string text;
    for (const std::string& f : faults) text += f + "\n";
    return text;
}

const ImageCase kSam7x{"sam7x", "tft32_sam7x", true};
const ImageCase kLpc17xx{"lpc17xx", "tft32_lpc17xx", true};

// ---- the boot checksum, in a copy of the LPC17xx ELF ----

TEST(BrokenImage, BootChecksumAlteredInTheElfFailsTheVectorCheckUntilPatchedAgain) {
    const std::filesystem::path copy = std::filesystem::path(TFT32_BINARY_DIR) / "images_broken_checksum.elf";
    std::filesystem::copy_file(kLpc17xx.elf(), copy, std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::uint8_t> original = read_bytes(copy);
    std::string error;
    auto reload = [&] {
        const std::optional<sim::emu::ElfImage> elf = sim::emu::ElfImage::load(copy.string(), error);
        EXPECT_TRUE(elf) << error;
        return elf ? ImageContents::of(*elf) : ImageContents{};
    };
    ImageContents linked = reload();
    const std::uint32_t checksum = *tools::image::boot_checksum(vector_bytes(linked));
    const std::uint64_t word_7 = linked.section(".isr_vector")->file_offset + 28;

    ASSERT_TRUE(tools::image::write_section_word(copy.string(), ".isr_vector", 7, checksum + 1, error)) << error;
    const std::vector<std::uint8_t> altered = read_bytes(copy);
    ASSERT_EQ(altered.size(), original.size());
    EXPECT_EQ(static_cast<std::uint64_t>(std::mismatch(original.begin(), original.end(), altered.begin()).first - original.begin()),
              word_7)
        << "written in place, at word 7 of the section's contents";
    EXPECT_THAT(joined(vector_table(reload(), lpc17xx_layout())), HasSubstr("sum to 0x00000001, not 0"));

    // The post-link step's computation puts it right again, and nothing else moved.
    ImageContents broken = reload();
    ASSERT_TRUE(tools::image::write_section_word(copy.string(), ".isr_vector", 7,
                                                 *tools::image::boot_checksum(vector_bytes(broken)), error)) << error;
    EXPECT_EQ(read_bytes(copy), original);
    std::filesystem::remove(copy);
}

TEST(BrokenImage, LpcVectorsThatAreNotTheHandlersThumbAddressesFail) {
    struct Case {
        std::size_t word;
        std::uint32_t change;  // xored into the word; word 7 keeps the sum at 0
        const char* fault;
    };
    for (const Case& c : {Case{0, 0x100, "not the top of the main stack"}, Case{1, 1, "even, so not a Thumb address"},
                          Case{3, 0x40000000, "outside the flash"}, Case{2, 0x10, "not the handler's address"}}) {
        ImageContents image = load_contents(kLpc17xx);
        std::vector<std::uint8_t>& v = vector_bytes(image);
        const std::uint32_t before = v[c.word * 4] | v[c.word * 4 + 1] << 8 | v[c.word * 4 + 2] << 16 | std::uint32_t{v[c.word * 4 + 3]} << 24;
        set_word(v, c.word, before ^ c.change);
        set_word(v, 7, *tools::image::boot_checksum(v));
        EXPECT_THAT(joined(vector_table(image, lpc17xx_layout())), HasSubstr(c.fault)) << "word " << c.word;
    }
}

TEST(BrokenImage, Sam7xVectorsThatDoNotReachTheirHandlersFail) {
    ImageContents image = load_contents(kSam7x);
    ASSERT_THAT(vector_table(image, sam7x_layout()), IsEmpty());
    std::vector<std::uint8_t>& v = vector_bytes(image);
    set_word(v, 0, 0xE1A00000);  // mov r0, r0: falls through instead of jumping
    set_word(v, 1, 0xEAFFFFFE);  // b . : loops in the mirror
    set_word(v, 2, 0xE59FF000 | 0x100);  // ldr pc, [pc, #0x100]: past the table
    const std::string faults = joined(vector_table(image, sam7x_layout()));
    EXPECT_THAT(faults, HasSubstr("vector 0 (Reset_Handler) is 0xE1A00000: neither"));
    EXPECT_THAT(faults, HasSubstr("vector 1 (Undefined_Handler) leads to 0x00100004, not to Undefined_Handler"));
    EXPECT_THAT(faults, HasSubstr("vector 2 (SWI_Handler) loads the PC from 0x00000110, outside the vector table"));
}

// ---- .hex and .bin ----

TEST(BrokenImage, HexOrBinWithOneByteChangedFails) {
    const ImageContents image = load_contents(kSam7x);
    std::ifstream hex_file(kSam7x.derived(".hex"));
    std::stringstream hex;
    hex << hex_file.rdbuf();
    const std::vector<std::uint8_t> bin = read_bytes(kSam7x.derived(".bin"));
    {
        std::istringstream good(hex.str());
        ASSERT_THAT(derived_files(image, good, bin), IsEmpty());
    }
    // The second record's first data byte, with its record checksum made right: only the contents differ.
    std::string text = hex.str();
    const std::size_t record = text.find('\n', text.find('\n') + 1) + 1;
    auto byte_at = [&](std::size_t at) { return static_cast<std::uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16)); };
    auto put = [&](std::size_t at, std::uint8_t value) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", value);
        text.replace(at, 2, digits);
    };
    std::size_t checksum_at = text.find('\n', record) - 2;
    if (text[checksum_at + 1] == '\r') --checksum_at;  // objcopy ends records with CR LF
    put(record + 9, static_cast<std::uint8_t>(byte_at(record + 9) + 1));
    put(checksum_at, static_cast<std::uint8_t>(byte_at(checksum_at) - 1));
    std::istringstream changed(text);
    EXPECT_THAT(joined(derived_files(image, changed, bin)), HasSubstr("the .hex (")) << "one byte of the .hex changed";

    std::vector<std::uint8_t> bin_changed = bin;
    bin_changed[bin.size() / 2] ^= 0x01;
    std::istringstream good(hex.str());
    EXPECT_THAT(joined(derived_files(image, good, bin_changed)), HasSubstr("the .bin ("));
    std::istringstream good_again(hex.str());
    EXPECT_THAT(joined(derived_files(image, good_again, std::vector<std::uint8_t>(bin.begin(), bin.end() - 4))),
                HasSubstr("the .bin ("));
}

TEST(IntelHex, ReadsRecordsUnderExtendedAddressesAndRefusesMalformedOnes) {
    std::string error;
    std::istringstream good(":020000040010EA\n:0400000001020304F2\n:02000800AABB91\n:0400000300100000E9\n:00000001FF\n");
    const std::optional<FlatImage> image = read_intel_hex(good, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->base, 0x00100000u);
    EXPECT_EQ(image->bytes, (std::vector<std::uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0xAA, 0xBB}));

    struct Case {
        const char* text;
        const char* fault;
    };
    for (const Case& c : {Case{":0400000001020304F3\n:00000001FF\n", "wrong checksum"},
                          Case{":0500000001020304F2\n:00000001FF\n", "length byte"},
                          Case{":0400000001020304F2\n", "no end record"},
                          Case{":00000001FF\n:0400000001020304F2\n", "after the end record"},
                          Case{":0400000001020304F2\n:0400000001020304F2\n:00000001FF\n", "same address"},
                          Case{":0400000001020304F2\n:02000200AABB97\n:00000001FF\n", "overlaps"},
                          Case{":0400000001020304F2\n:02000004FFFFFC\n:0400000001020304F2\n:00000001FF\n", "spans more"},
                          Case{"0400000001020304F2\n", "not a record"},
                          Case{":04000000010203G4F2\n", "not a hex digit"}}) {
        std::istringstream in(c.text);
        EXPECT_FALSE(read_intel_hex(in, error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.fault)) << c.text;
    }
}

// ---- faked symbol tables ----

TEST(BrokenImage, FakedSymbolTablesFailTheSymbolChecks) {
    {
        ImageContents image = load_contents(kLpc17xx);
        image.symbols.push_back({"_malloc_r", 0x1000, 4, true});
        EXPECT_THAT(heap_allocators(image), Contains(HasSubstr("_malloc_r")));
    }
    {
        ImageContents image = load_contents(kLpc17xx);
        symbol(image, "__init_array_end__")->address += 8;
        EXPECT_THAT(joined(static_initialisers(image)), HasSubstr("runs 2 static initialiser(s)"));
    }
    {
        ImageContents image = load_contents(kSam7x);
        std::erase_if(image.symbols, [](const sim::emu::Symbol& s) { return s.name == "delay_ms"; });
        symbol(image, "IRQ_Handler")->address = symbol(image, "FIQ_Handler")->address;
        const std::string faults = joined(debugger_symbols(image, sam7x_layout(), true));
        EXPECT_THAT(faults, HasSubstr("no symbol delay_ms"));
        EXPECT_THAT(faults, HasSubstr("shares its address"));
    }
    {
        // An example has no showcase idle loop; asked for as a showcase it is missed.
        const ImageContents example = load_contents({"sam7x", "hello", false});
        EXPECT_THAT(debugger_symbols(example, sam7x_layout(), false), IsEmpty());
        EXPECT_THAT(debugger_symbols(example, sam7x_layout(), true), Contains(HasSubstr("demo_idle")));
    }
}

TEST(BrokenImage, StacksOfTheWrongSizePlaceOrAlignmentFail) {
    struct Case {
        const char* symbol;
        std::int64_t move;
        const char* fault;
    };
    for (const Case& c : {Case{"__stack_irq_end__", 8, "__stack_irq stack is 136 bytes, specified 128"},
                          Case{"__stack_usr_start__", -0x1000, "outside SRAM"},
                          Case{"__stack_svc_end__", 4, "not 8-byte aligned"},
                          Case{"__data_start__", -0x100, "overlap"},
                          Case{"__ramfunc_start__", -0x100, "stack and SRAM code overlap"}}) {
        ImageContents image = load_contents(kSam7x);
        symbol(image, c.symbol)->address = static_cast<std::uint32_t>(symbol(image, c.symbol)->address + c.move);
        EXPECT_THAT(joined(stack_sizes(image, sam7x_layout())), HasSubstr(c.fault)) << c.symbol;
    }
}

// ---- code run from SRAM ----

// A .ramfunc of 64 bytes run at 0x00200400, stored at 0x00107000, and its bounds.
ImageContents sram_code_fixture() {
    ImageContents image;
    sim::emu::Section code;
    code.name = ".ramfunc";
    code.address = 0x00200400;
    code.load_address = 0x00107000;
    code.size = 0x40;
    code.allocated = code.has_contents = code.executable = true;
    code.bytes.assign(code.size, 0);
    image.sections = {code};
    image.symbols = {{"__ramfunc_start__", 0x00200400, 0, false}, {"__ramfunc_end__", 0x00200440, 0, false},
                     {"__ramfunc_load__", 0x00107000, 0, false}};
    return image;
}

TEST(BrokenImage, SramCodeOutsideTheCopiedSpanSramOrFlashOrOverItsLimitFails) {
    ASSERT_THAT(sram_code_section(sram_code_fixture(), sam7x_layout()), IsEmpty());
    struct Case {
        const char* what;
        void (*change)(ImageContents&);
        const char* fault;
    };
    const Case cases[] = {
        {"the copy stops 4 bytes short", [](ImageContents& i) { symbol(i, "__ramfunc_end__")->address -= 4; },
         "is not within the span the reset handler copies"},
        {"the copy reads from the wrong place", [](ImageContents& i) { symbol(i, "__ramfunc_load__")->address += 4; },
         "stored at 0x00107000, but the reset handler copies it from 0x00107004"},
        {"a bound off the word", [](ImageContents& i) { symbol(i, "__ramfunc_end__")->address += 2; }, "not word-aligned"},
        {"run in the flash", [](ImageContents& i) { symbol(i, "__ramfunc_start__")->address = 0x00100400; }, "lies outside SRAM"},
        {"stored past the flash", [](ImageContents& i) { symbol(i, "__ramfunc_load__")->address = 0x0013FFE0; }, "outside the flash"},
        {"over the limit", [](ImageContents& i) {
             i.sections[0].size = 16388;
             i.sections[0].bytes.resize(16388);
             symbol(i, "__ramfunc_end__")->address = 0x00200400 + 16388;
         }, "16388 bytes of code in SRAM, more than the 16384 allowed"},
        {"bounds around an empty section", [](ImageContents& i) { i.sections[0].size = 0; i.sections[0].bytes.clear(); },
         "but .ramfunc is empty"},
        {"not stored", [](ImageContents& i) { i.sections[0].has_contents = false; }, "not code stored in the image"},
        {"other code in SRAM", [](ImageContents& i) {
             sim::emu::Section data = i.sections[0];
             data.name = ".data";
             data.address = 0x00200440;
             i.sections.push_back(data);
         }, ".data is code run from SRAM outside .ramfunc"},
        {"bounds missing", [](ImageContents& i) { i.symbols.pop_back(); }, "no symbols __ramfunc_start__"},
    };
    for (const Case& c : cases) {
        ImageContents image = sram_code_fixture();
        c.change(image);
        EXPECT_THAT(joined(sram_code_section(image, sam7x_layout())), HasSubstr(c.fault)) << c.what;
    }
    // The LPC17xx runs no code from SRAM: the same section is a fault there.
    ImageContents lpc = sram_code_fixture();
    lpc.sections[0].address = 0x10000400;
    EXPECT_THAT(joined(sram_code_section(lpc, lpc17xx_layout())), HasSubstr("the lpc17xx runs no code from SRAM"));
}

TEST(BrokenImage, ResetHandlerThatDoesNotCopyTheSramCodeFails) {
    ASSERT_THAT(sram_code_copied(load_contents(kSam7x)), IsEmpty());
    struct Case {
        const char* what;
        std::uint32_t offset;  // from the loop's label
        std::uint32_t word;
    };
    for (const Case& c : {Case{"stores nothing", 8, 0xE1A00000},      // mov r0, r0 for strlo r3, [r1], #4
                          Case{"stores at a fixed place", 8, 0x35813000},  // strlo r3, [r1]
                          Case{"does not loop", 12, 0xE1A00000},
                          Case{"loops to itself", 12, 0x3AFFFFFE}}) {   // blo .
        ImageContents image = load_contents(kSam7x);
        const std::uint32_t at = symbol(image, "copy_ramfunc")->address + c.offset;
        for (sim::emu::Section& s : image.sections)
            if (s.executable && at >= s.address && at - s.address < s.bytes.size()) set_word(s.bytes, (at - s.address) / 4, c.word);
        EXPECT_THAT(joined(sram_code_copied(image)), HasSubstr("the reset handler has no loop that copies")) << c.what;
    }
    // A loop that copies another span than the symbols give.
    ImageContents image = load_contents(kSam7x);
    symbol(image, "__ramfunc_end__")->address += 4;
    EXPECT_THAT(joined(sram_code_copied(image)), HasSubstr("the reset handler has no loop that copies"));
}

// ---- ARMv4T ----

TEST(Armv4tDecoder, FlagsExactlyTheLaterArmEncodings) {
    struct Case {
        std::uint32_t word;
        const char* instruction;
        bool later;
    };
    const Case cases[] = {
        {0xE12FFF33, "blx r3", true},           {0xE16F0F11, "clz r0, r1", true},
        {0xE1C200D0, "ldrd r0, r1, [r2]", true}, {0x01C200F0, "strdeq r0, r1, [r2]", true},
        {0xF5D0F000, "pld [r0]", true},         {0xE1200071, "bkpt 1", true},
        {0xE6BF0F31, "rev r0, r1", true},       {0xE3000001, "movw r0, #1", true},
        {0xE3400001, "movt r0, #1", true},      {0xE320F003, "wfi", true},
        {0xE320F000, "nop (hint)", true},       {0xE1020051, "qadd r0, r1, r2", true},
        {0xE1003281, "smlabb r0, r1, r2, r3", true}, {0xE12002E1, "smulwt r0, r1, r2", true},
        {0xEC410F02, "mcrr p15, 0, r0, r1, c2", true}, {0xE1910F9F, "ldrex r0, [r1]", true},
        {0xE0410392, "umaal r0, r1, r2, r3", true}, {0xE0603291, "mls r0, r1, r2, r3", true},
        {0xFAFFFFFE, "blx (immediate)", true},  {0xE0F100B2, "ldrht r0, [r1], #2", true},
        {0xE12FFF20, "bxj r0", true},           {0xE7F000F0, "udf #0", true},
        {0xE1A00000, "mov r0, r0", false},      {0xE1D100B0, "ldrh r0, [r1]", false},
        {0xE1D100D3, "ldrsb r0, [r1, #3]", false}, {0xE16100B2, "strh r0, [r1, #-2]!", false},
        {0xE0C10392, "smull r0, r1, r2, r3", false}, {0xE0A10392, "umlal r0, r1, r2, r3", false},
        {0xE0000291, "mul r0, r1, r2", false},  {0xE1300001, "teq r0, r1", false},
        {0x9AFFFFFE, "bls .", false},           {0xE12FFF1E, "bx lr", false},
        {0xE8B00006, "ldmia r0!, {r1, r2}", false}, {0xE321F0D3, "msr cpsr_c, #0xd3", false},
        {0xE16FF000, "msr spsr_fsxc, r0", false}, {0xE10F0000, "mrs r0, cpsr", false},
        {0xE1020091, "swp r0, r1, [r2]", false}, {0xEF000000, "swi 0", false},
        {0xEE010F10, "mcr p15, 0, r0, c1, c0, 0", false}, {0xED905E00, "ldc p14, c5, [r0]", false},
        {0xE0810312, "add r0, r1, r2, lsl r3", false}, {0xEB000000, "bl", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!is_armv4t_arm(c.word), c.later) << c.instruction;
}

TEST(Armv4tDecoder, FlagsExactlyTheLaterThumbEncodings) {
    struct Case {
        std::uint16_t first, second;
        const char* instruction;
        bool later;
    };
    const Case cases[] = {
        {0xB170, 0, "cbz r0, 1f", true},   {0xEB01, 0x0002, "add.w r0, r1, r2", true},
        {0xB248, 0, "sxtb r0, r1", true},  {0xBE00, 0, "bkpt 0", true},
        {0x4798, 0, "blx r3", true},       {0xB672, 0, "cpsid i", true},
        {0xBF00, 0, "nop (hint)", true},   {0xF000, 0xE805, "blx (immediate)", true},
        {0x46C0, 0, "mov r8, r8", false},  {0xF000, 0xF805, "bl 1f", false},
        {0x0088, 0, "lsls r0, r1, #2", false}, {0xB510, 0, "push {r4, lr}", false},
        {0xBD10, 0, "pop {r4, pc}", false}, {0xB002, 0, "add sp, #8", false},
        {0x4770, 0, "bx lr", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!is_armv4t_thumb(c.first, c.second), c.later) << c.instruction;
}

// The mapping symbols decide what is decoded: a literal pool holding a later encoding as
// data is not flagged, the same word as code is, and Thumb code is read as halfwords.
TEST(Armv4tDecoder, ReadsCodeByItsMappingSymbolsAndSkipsLiteralPools) {
    sim::emu::Section text;
    text.name = ".text";
    text.address = text.load_address = 0x100000;
    text.allocated = text.has_contents = text.executable = true;
    auto word = [&](std::uint32_t w) { for (int i = 0; i < 4; ++i) text.bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i))); };
    word(0xE1A00000);  // 0x100000 ARM: mov r0, r0
    word(0xE16F0F11);  // 0x100004 ARM: clz (flagged)
    word(0xE16F0F11);  // 0x100008 data: the same bits as a literal
    word(0xB17046C0);  // 0x10000C Thumb: mov r8, r8; cbz (flagged)
    word(0xF805F000);  // 0x100010 Thumb: bl
    word(0x0002EB01);  // 0x100014 Thumb: add.w (flagged)
    text.size = static_cast<std::uint32_t>(text.bytes.size());
    const std::vector<sim::emu::MappingSymbol> mapping{{0x100000, 'a'}, {0x100008, 'd'}, {0x10000C, 't'}};
    const std::vector<LaterInstruction> found = find_later_instructions({text}, mapping);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].address, 0x100004u);
    EXPECT_EQ(found[1].address, 0x10000Eu);
    EXPECT_TRUE(found[1].thumb);
    EXPECT_EQ(found[2].address, 0x100014u);
    EXPECT_EQ(found[2].encoding, 0xEB010002u);

    // The check over a real image flags a later instruction planted in its code.
    ImageContents image = load_contents(kSam7x);
    for (sim::emu::Section& s : image.sections)
        if (s.name == ".text") set_word(s.bytes, 0, 0xE12FFF33);  // blx r3
    EXPECT_THAT(joined(later_instructions(image)), HasSubstr("E12FFF33 is not an ARMv4T instruction"));
}

// ---- the post-link step's size report ----

TEST(SizeReport, FailsOnAnOverflowingRegionAndOnABinLargerThanTheFlash) {
    std::string error;
    const std::optional<sim::emu::ElfImage> elf = sim::emu::ElfImage::load(kLpc17xx.elf().string(), error);
    ASSERT_TRUE(elf) << error;
    std::ifstream map(kLpc17xx.derived(".map"));
    std::vector<tools::image::MemoryRegion> regions = tools::image::read_memory_regions(map);
    ASSERT_EQ(regions.size(), 2u);
    ASSERT_THAT(tools::image::size_report("x", *elf, regions).faults, IsEmpty());
    regions[1].length = 256;  // RAM smaller than the stack and the data
    EXPECT_THAT(joined(tools::image::size_report("x", *elf, regions).faults), HasSubstr("RAM overflows"));
    regions[0].length = 1024;  // a flash smaller than the image
    const std::string faults = joined(tools::image::size_report("x", *elf, regions).faults);
    EXPECT_THAT(faults, HasSubstr("FLASH overflows"));
    EXPECT_THAT(faults, HasSubstr("more than the flash"));
}

TEST(SizeReport, ReadsTheMemoryRegionsOfTheMapOnly) {
    std::istringstream map(
        "Archive member included\n\nMemory Configuration\n\nName             Origin             Length             Attributes\n"
        "FLASH            0x0000000000100000 0x0000000000040000 xr\nRAM              0x0000000000200000 0x0000000000010000 xrw\n"
        "*default*        0x0000000000000000 0xffffffffffffffff\n\nLinker script and memory map\n\nLATER 0x1 0x2\n");
    const std::vector<tools::image::MemoryRegion> regions = tools::image::read_memory_regions(map);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].name, "FLASH");
    EXPECT_EQ(regions[0].origin, 0x100000u);
    EXPECT_EQ(regions[0].length, 0x40000u);
    EXPECT_EQ(regions[1].name, "RAM");
    EXPECT_EQ(regions[1].length, 0x10000u);
}


// The static RAM of one library counts its linked .data and .bss, whether the map gives a
// section's address on its name's line or on the next, and nothing discarded or of another
// library.
TEST(StaticRamOfArchive, CountsOnlyTheLinkedDataOfTheArchive) {
    std::istringstream map(
        "Discarded input sections\n\n"
        " .bss._ZN7unicode4workE\n"
        "                0x00000000      0x800 libtft32_unicode_sam7x.a(bidi.cpp.obj)\n"
        "Linker script and memory map\n\n"
        " .data.kept     0x00200000        0x8 libtft32_unicode_sam7x.a(text.cpp.obj)\n"
        " .bss._ZN7unicode12_GLOBAL__N_14workE\n"
        "                0x00200010      0x900 /some/dir/libtft32_unicode_sam7x.a(text.cpp.obj)\n"
        " .bss.highlight_color\n"
        "                0x00200910        0x4 libtft32_persian_sam7x.a(attributes.cpp.obj)\n"
        " .text._ZN7unicode9draw_utf8\n"
        "                0x00001000      0x100 libtft32_unicode_sam7x.a(text.cpp.obj)\n"
        " .bss           0x00200914        0x0 libtft32_unicode_sam7x.a(utf.cpp.obj)\n");
    EXPECT_EQ(static_ram_of_archive(map, "libtft32_unicode_sam7x.a"), 0x908u);
}

}  // namespace
}  // namespace tests::images
