// ucdgen bidi: a fresh generation from the Unicode character data equals the committed
// table, and broken data is refused with a message that names the file and line, leaving
// the output folder untouched.
#include <gtest/gtest.h>

#include <string>

#include "tests/ucdgen/scratch.h"

namespace {

using namespace ucdgen_test;

// A scratch folder with the three source files of the bidi table.
struct BidiScratch : Scratch {
    explicit BidiScratch(const std::string& name)
        : Scratch(name, {"extracted/DerivedBidiClass.txt", "BidiMirroring.txt", "BidiBrackets.txt"}) {}
    std::pair<int, std::string> run() const { return Scratch::run("bidi", "--data"); }
};

TEST(UcdgenBidi, FreshGenerationEqualsTheCommittedTable) {
    const BidiScratch scratch("fresh");
    const auto [status, errors] = scratch.run();
    ASSERT_EQ(status, 0) << errors;
    const std::string fresh = read_text(scratch.dir / "out" / "bidi_table.cpp");
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh == read_text(fs::path(TFT32_SOURCE_DIR) / "Source" / "unicode" / "bidi_table.cpp"))
        << "Source/unicode/bidi_table.cpp differs from what ucdgen bidi makes of " << kData.string()
        << "; regenerate it with ucdgen bidi";
}

TEST(UcdgenBidi, BannerNamesTheGeneratorAndItsSources) {
    const std::string table = read_text(fs::path(TFT32_SOURCE_DIR) / "Source" / "unicode" / "bidi_table.cpp");
    for (const char* text : {"tools/ucdgen", "ucdgen bidi", "DerivedBidiClass.txt", "BidiMirroring.txt",
                             "BidiBrackets.txt", "Do not edit"})
        EXPECT_NE(table.find(text), std::string::npos) << text;
}

TEST(UcdgenBidi, BrokenDataIsRefusedWithItsLine) {
    struct Broken {
        const char* name;
        const char* file;
        const char* line;
        const char* message;
    };
    const Broken cases[] = {
        {"listed_twice", "extracted/DerivedBidiClass.txt", "0041 ; R", "U+0041 listed twice"},
        {"unknown_class", "extracted/DerivedBidiClass.txt", "E0100 ; XX", "known Bidi_Class"},
        {"bad_range", "extracted/DerivedBidiClass.txt", "0050..0040 ; L", "known Bidi_Class"},
        {"bad_missing", "extracted/DerivedBidiClass.txt", "# @missing: 0000..10FFFF", "@missing line"},
        {"mirror_out_of_order", "BidiMirroring.txt", "0028; 0029", "rising code point order"},
        {"mirror_outside_bmp", "BidiMirroring.txt", "1D6DB; 2202", "outside the BMP"},
        {"bracket_type", "BidiBrackets.txt", "FF64; FF65; x", "not 'cp; pair; o|c'"},
    };
    for (const Broken& broken : cases) {
        SCOPED_TRACE(broken.name);
        const BidiScratch scratch(broken.name);
        const int line = scratch.append(broken.file, broken.line);
        const auto [status, errors] = scratch.run();
        EXPECT_NE(status, 0);
        EXPECT_NE(errors.find(std::string(broken.file) + ":" + std::to_string(line) + ": "), std::string::npos) << errors;
        EXPECT_NE(errors.find(broken.message), std::string::npos) << errors;
        EXPECT_TRUE(fs::is_empty(scratch.dir / "out"));
    }
}

TEST(UcdgenBidi, MissingDataIsRefused) {
    const BidiScratch scratch("missing_file");
    fs::remove(scratch.dir / "data" / "BidiBrackets.txt");
    const auto [status, errors] = scratch.run();
    EXPECT_NE(status, 0);
    EXPECT_NE(errors.find("BidiBrackets.txt"), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_empty(scratch.dir / "out"));
}

}  // namespace
