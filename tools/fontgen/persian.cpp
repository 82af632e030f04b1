// fontgen persian: the mixed Persian/Latin 12x16 font and the joining table, from the text
// art in fonts/persian/ to Source/fonts/font12x16.cpp and Source/fonts/famap.cpp.
#include <memory>

#include "tools/common/generated_file.h"
#include "tools/fontgen/persian_font.h"
#include "tools/tft32/common/command.h"

namespace {

namespace fs = std::filesystem;
using namespace fontgen::persian;

constexpr const char* kCommand = "fontgen persian";
constexpr const char* kGlyphSource = "font12x16.txt";
constexpr const char* kJoiningSource = "famap.txt";

struct Options {
    std::string source_dir = "fonts/persian";
    std::string output_dir = "Source/fonts";
    bool check = false;
};

int run(const Options& options) {
    const fs::path source(options.source_dir);
    const auto texts = tools::read_sources(kCommand, source, {kGlyphSource, kJoiningSource});
    if (!texts) return 1;

    Problems glyph_problems((source / kGlyphSource).string());
    const Font font = read_glyphs((*texts)[0], glyph_problems);
    check_glyphs(font, glyph_problems);
    Problems joining_problems((source / kJoiningSource).string());
    const JoiningTable joining = read_joining((*texts)[1], joining_problems);
    if (!glyph_problems.empty() || !joining_problems.empty())
        return tools::refuse(kCommand, glyph_problems.text() + joining_problems.text(), "the tables were");

    const fs::path output(options.output_dir);
    return tools::write_or_check(kCommand,
                                 {{output / "font12x16.cpp", write_font_table(font, kGlyphSource)},
                                  {output / "famap.cpp", write_joining_table(joining, kJoiningSource)}},
                                 options.check, "the sources give");
}

const tft32::RegisterCommand registration{{
    "persian",
    "mixed Persian/Latin 12x16 font and joining table (fonts/persian -> Source/fonts)",
    [](CLI::App& sub) -> std::function<int()> {
        auto options = std::make_shared<Options>();
        sub.add_option("--source", options->source_dir, "folder of font12x16.txt and famap.txt")
            ->capture_default_str();
        sub.add_option("--output", options->output_dir, "folder of the generated tables")
            ->capture_default_str();
        tools::add_check_flag(sub, options->check, "the generated tables differ from those in the output folder");
        return [options] { return run(*options); };
    },
}};

}  // namespace
