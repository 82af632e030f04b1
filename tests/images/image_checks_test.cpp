// Every firmware image, read with the ELF reader, passes the checks of the images: a table
// of the images (both boards' showcase, tour and examples) by a test per check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "examples/example_list.h"
#include "sim/emu/elf_image.h"
#include "tests/images/image_checks.h"
#include "tests/images/images.h"
#include "tools/image/post_link.h"

namespace tests::images {

std::filesystem::path ImageCase::elf() const {
    const std::filesystem::path dir = std::filesystem::path(TFT32_IMAGE_DIR) / board;
    // The showcase and the tour lie in the board's build folder, the examples below it.
    const bool top = showcase || name.starts_with("tft32_tour_");
    return top ? dir / (name + ".elf") : dir / "examples" / (name + ".elf");
}

BoardLayout ImageCase::stack_layout() const {
    BoardLayout own = layout();
    // The first stack is the one an application sizes: the LPC17xx's main, the SAM7X's user mode.
    if (stack_size != 0) own.stacks.front().size = stack_size;
    return own;
}

std::vector<ImageCase> images_of(const std::string& board) {
    // The LPC17xx tour links a 1 KB main stack (cmake/image.cmake), the SAM7X's its default.
    std::vector<ImageCase> images{{board, "tft32_" + board, true},
                                  {board, "tft32_tour_" + board, false, board == "lpc17xx" ? 1024u : 0u},
                                  {board, "tft32_tour_unicode_" + board, false, board == "lpc17xx" ? 1024u : 0u}};
    for (const tft32_examples::Example& example : tft32_examples::kExamples)
        images.push_back({board, example.name, false, example.stack_size});
    return images;
}

std::vector<ImageCase> all_images() {
    std::vector<ImageCase> images = images_of("sam7x");
    for (ImageCase& image : images_of("lpc17xx")) images.push_back(image);
    return images;
}

std::string case_name(const ImageCase& image) { return image.board + "_" + image.name; }

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

class ImageTest : public testing::TestWithParam<ImageCase> {
protected:
    void SetUp() override {
        std::string error;
        image_ = sim::emu::ElfImage::load(GetParam().elf().string(), error);
        ASSERT_TRUE(image_) << error << " (build the images first: make images)";
        contents_ = ImageContents::of(*image_);
    }

    std::optional<sim::emu::ElfImage> image_;
    ImageContents contents_;
};

std::string listed(const Faults& faults) {
    std::string text;
    for (const std::string& fault : faults) text += "\n  " + fault;
    return text;
}

TEST_P(ImageTest, LinksNoHeapAllocator) {
    const Faults faults = heap_allocators(contents_);
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

TEST_P(ImageTest, VectorTableStartsTheChipAndReachesTheHandlers) {
    const Faults faults = vector_table(contents_, GetParam().layout());
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

// An example that links a stack of its own (tft32_add_image ... STACK_SIZE) has that size.
TEST_P(ImageTest, StacksHaveTheirSpecifiedSizesInSram) {
    const Faults faults = stack_sizes(contents_, GetParam().stack_layout());
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

TEST_P(ImageTest, HexAndBinHoldTheElfContents) {
    std::ifstream hex(GetParam().derived(".hex"));
    ASSERT_TRUE(hex) << GetParam().derived(".hex") << " is missing";
    ASSERT_TRUE(std::filesystem::exists(GetParam().derived(".bin"))) << GetParam().derived(".bin") << " is missing";
    const Faults faults = derived_files(contents_, hex, read_bytes(GetParam().derived(".bin")));
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

TEST_P(ImageTest, RunsNoStaticInitialisers) {
    const Faults faults = static_initialisers(contents_);
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

TEST_P(ImageTest, ExportsTheSymbolsDebuggersRelyOn) {
    const Faults faults = debugger_symbols(contents_, GetParam().layout(), GetParam().showcase);
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

// binutils' readelf reads the image's DWARF (an oracle of its own): no function, scope,
// range list or lookup-table entry of the debug information may claim code from address 0
// on, where the linker leaves the ranges of the code it dropped (and where the LPC17xx's
// flash and vector table are).
TEST_P(ImageTest, DebugInformationClaimsNoCodeAtAddressZero) {
    const std::string command =
        "arm-none-eabi-readelf --debug-dump=info,aranges,Ranges '" + GetParam().elf().string() + "' 2>/dev/null";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe) << command;
    Faults faults;
    bool low_pc_zero = false, base_zero = false, saw_ranges = false;
    std::uint32_t functions_with_code = 0;
    std::string section;  // the .debug_* section readelf is showing
    char* text = nullptr;
    std::size_t capacity = 0;
    for (std::uint32_t line_number = 1; getline(&text, &capacity, pipe.get()) > 0; ++line_number) {
        const std::string line = text;
        unsigned long first = 0, second = 0, third = 0;
        const auto value = [&](unsigned long& out) {
            return std::sscanf(line.c_str() + line.find(':') + 1, " %lx", &out) == 1;
        };
        if (const std::size_t at = line.find("Contents of the .debug_"); at != std::string::npos) {
            section = line.substr(at + 16, line.find(' ', at + 16) - (at + 16));
        } else if (section == ".debug_info" && line.find("DW_AT_low_pc") != std::string::npos) {
            low_pc_zero = value(first) && first == 0;
            functions_with_code += first != 0;
        } else if (section == ".debug_info" && line.find("DW_AT_high_pc") != std::string::npos) {
            if (low_pc_zero && value(first) && first != 0)
                faults.push_back("line " + std::to_string(line_number) + ": an entry from 0 of size " +
                                 std::to_string(first));
            low_pc_zero = false;
        } else if (section == ".debug_rnglists" && line.find("(base address)") != std::string::npos) {
            saw_ranges = true;
            base_zero = std::sscanf(line.c_str(), " %lx %lx", &first, &second) == 2 && second == 0;
        } else if (section == ".debug_rnglists" && line.find("<End of list>") != std::string::npos) {
            base_zero = false;
        } else if (section == ".debug_rnglists" &&
                   std::sscanf(line.c_str(), " %lx %lx %lx", &first, &second, &third) == 3) {
            saw_ranges = true;
            if (second != third && (second == 0 || base_zero))
                faults.push_back("line " + std::to_string(line_number) + ": " + line.substr(0, line.size() - 1));
        } else if (section == ".debug_aranges" && line.find(':') == std::string::npos &&
                   std::sscanf(line.c_str(), " %lx %lx", &first, &second) == 2 && first == 0 && second != 0) {
            faults.push_back("line " + std::to_string(line_number) + ": " + line.substr(0, line.size() - 1));
        }
    }
    std::free(text);
    EXPECT_GT(functions_with_code, 10u) << "readelf showed no debug information";
    EXPECT_TRUE(saw_ranges) << "readelf showed no range lists";
    EXPECT_TRUE(faults.empty()) << faults.size() << " entries:" << listed(Faults(faults.begin(), faults.begin() + std::min<std::size_t>(faults.size(), 10)));
}

TEST_P(ImageTest, RunsFromSramOnlyTheCodeTheResetHandlerCopies) {
    Faults faults = sram_code_section(contents_, GetParam().layout());
    if (GetParam().layout().sram_code_limit != 0) {
        const Faults copied = sram_code_copied(contents_);
        faults.insert(faults.end(), copied.begin(), copied.end());
    }
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

// The size report next to the image is the one of this ELF and this map, within the regions.
TEST_P(ImageTest, SizeReportDescribesThisImage) {
    std::ifstream map(GetParam().derived(".map"));
    const std::vector<tools::image::MemoryRegion> regions = tools::image::read_memory_regions(map);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].name, "FLASH");
    EXPECT_EQ(regions[0].origin, GetParam().layout().flash_start);
    const tools::image::SizeReport report = tools::image::size_report(GetParam().name, *image_, regions);
    EXPECT_TRUE(report.faults.empty()) << listed(report.faults);
    std::ifstream written(GetParam().derived(".size.txt"));
    std::stringstream text;
    text << written.rdbuf();
    EXPECT_EQ(text.str(), report.text);
}

// The Unicode text path (its layout, shaping and bidirectional work areas) takes at most 4 KB
// of static RAM on each board, measured from the map; the examples that draw through it link it.
TEST_P(ImageTest, UnicodePathStaticRamWithinFourKilobytes) {
    std::ifstream map(GetParam().derived(".map"));
    ASSERT_TRUE(map) << GetParam().derived(".map");
    const std::uint32_t bytes = static_ram_of_archive(map, "libtft32_unicode_" + GetParam().board + ".a");
    EXPECT_LE(bytes, 4096u) << "bytes of .data and .bss";
    const std::string& name = GetParam().name;
    if (name == "hello" || name == "menu" || name == "paragraph") {
        EXPECT_GT(bytes, 0u) << name << " draws through the Unicode path";
    }
}

INSTANTIATE_TEST_SUITE_P(Images, ImageTest, testing::ValuesIn(all_images()),
                         [](const auto& info) { return case_name(info.param); });

// The ARM7TDMI is an ARMv4T core: the emulator's ARMv5 core would run a later
// instruction, the chip would not.
class Sam7xImageTest : public ImageTest {};

TEST_P(Sam7xImageTest, HoldsOnlyArmv4tInstructions) {
    const Faults faults = later_instructions(contents_);
    EXPECT_TRUE(faults.empty()) << faults.size() << " instructions an ARMv4T core does not have:" << listed(faults);
}

INSTANTIATE_TEST_SUITE_P(Images, Sam7xImageTest, testing::ValuesIn(images_of("sam7x")),
                         [](const auto& info) { return case_name(info.param); });

}  // namespace

}  // namespace tests::images
