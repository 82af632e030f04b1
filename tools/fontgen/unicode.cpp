// fontgen unicode: the second glyph table of the Persian font and the glyph map of the
// Unicode text path, from fonts/persian/unicode_glyphs.txt and glyph_map.txt (checked against
// font12x16.txt) to Source/fonts/unicode_glyphs.{h,cpp} and Source/unicode/glyph_map_table.cpp.
#include <memory>

#include "tools/common/generated_file.h"
#include "tools/fontgen/unicode_font.h"
#include "tools/tft32/common/command.h"

namespace {

namespace fs = std::filesystem;
using namespace fontgen::unicode;

constexpr const char* kCommand = "fontgen unicode";
constexpr const char* kFontSource = "font12x16.txt";
constexpr const char* kGlyphSource = "unicode_glyphs.txt";
constexpr const char* kMapSource = "glyph_map.txt";

struct Options {
    std::string source_dir = "fonts/persian";
    std::string fonts_dir = "Source/fonts";
    std::string map_dir = "Source/unicode";
    bool check = false;
};

int run(const Options& options) {
    const fs::path source(options.source_dir);
    const auto texts = tools::read_sources(kCommand, source, {kFontSource, kGlyphSource, kMapSource});
    if (!texts) return 1;

    Problems font_problems((source / kFontSource).string());
    const fontgen::persian::Font font = fontgen::persian::read_glyphs((*texts)[0], font_problems);
    fontgen::persian::check_glyphs(font, font_problems);
    Problems glyph_problems((source / kGlyphSource).string());
    const std::vector<ExtraGlyph> glyphs = read_extra_glyphs((*texts)[1], glyph_problems);
    Problems map_problems((source / kMapSource).string());
    const std::vector<MapLine> map = read_map((*texts)[2], map_problems);
    const std::vector<ResolvedLine> resolved =
        check_and_resolve(glyphs, map, font, glyph_problems, map_problems);
    if (!font_problems.empty() || !glyph_problems.empty() || !map_problems.empty())
        return tools::refuse(kCommand, font_problems.text() + glyph_problems.text() + map_problems.text(),
                             "the tables were");

    const fs::path fonts(options.fonts_dir), map_dir(options.map_dir);
    return tools::write_or_check(kCommand,
                                 {{fonts / "unicode_glyphs.h", write_extra_header(glyphs)},
                                  {fonts / "unicode_glyphs.cpp", write_extra_table(glyphs)},
                                  {map_dir / "glyph_map_table.cpp", write_map_table(resolved)}},
                                 options.check, "the sources give");
}

const tft32::RegisterCommand registration{{
    "unicode",
    "second Persian glyph table and the Unicode glyph map (fonts/persian -> Source/fonts, Source/unicode)",
    [](CLI::App& sub) -> std::function<int()> {
        auto options = std::make_shared<Options>();
        sub.add_option("--source", options->source_dir,
                       "folder of font12x16.txt, unicode_glyphs.txt and glyph_map.txt")
            ->capture_default_str();
        sub.add_option("--fonts", options->fonts_dir, "folder of the generated glyph table")->capture_default_str();
        sub.add_option("--map", options->map_dir, "folder of the generated glyph map")->capture_default_str();
        tools::add_check_flag(sub, options->check, "the generated files differ from those in the output folders");
        return [options] { return run(*options); };
    },
}};

}  // namespace
