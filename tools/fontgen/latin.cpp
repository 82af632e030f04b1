// fontgen latin: the three Latin fonts, from the text art in fonts/latin/ to
// Source/fonts/font_24x16.cpp, asc2_1206.cpp and asc2_1608.cpp.
#include <memory>

#include "tools/common/generated_file.h"
#include "tools/fontgen/latin_textart.h"
#include "tools/tft32/common/command.h"

namespace {

namespace fs = std::filesystem;
using namespace fontgen::latin;

constexpr const char* kCommand = "fontgen latin";

struct Options {
    std::string source_dir = "fonts/latin";
    std::string output_dir = "Source/fonts";
    bool check = false;
};

int run(const Options& options) {
    const fs::path source(options.source_dir);
    const fs::path output(options.output_dir);
    // Every source is read and checked before anything is written: a refused source
    // leaves all tables as they were.
    std::vector<std::string> names;
    for (const FontSpec& spec : fonts()) names.emplace_back(spec.source);
    const auto texts = tools::read_sources(kCommand, source, names);
    if (!texts) return 1;
    std::vector<tools::GeneratedFile> tables;
    std::string problems_text;
    for (std::size_t i = 0; i < fonts().size(); ++i) {
        const FontSpec& spec = fonts()[i];
        Problems problems((source / spec.source).string());
        const Font font = read_font(spec, (*texts)[i], problems);
        check_rules(font, problems);
        problems_text += problems.text();
        if (problems.empty()) tables.push_back({output / spec.output, write_table(font)});
    }
    if (!problems_text.empty()) return tools::refuse(kCommand, problems_text, "the tables were");
    return tools::write_or_check(kCommand, tables, options.check, "the sources give");
}

const tft32::RegisterCommand registration{{
    "latin",
    "the Latin fonts Font_24x16, asc2_1206 and asc2_1608 (fonts/latin -> Source/fonts)",
    [](CLI::App& sub) -> std::function<int()> {
        auto options = std::make_shared<Options>();
        sub.add_option("--source", options->source_dir, "folder of the text-art sources")->capture_default_str();
        sub.add_option("--output", options->output_dir, "folder of the generated tables")->capture_default_str();
        tools::add_check_flag(sub, options->check, "the generated tables differ from those in the output folder");
        return [options] { return run(*options); };
    },
}};

}  // namespace
