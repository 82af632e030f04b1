// `tft32 font FILE... --size PX`: a font file (TrueType, OpenType, BDF) to a proportional
// bitmap font table for the firmware, NAME.h and NAME.cpp, which the Unicode text path and
// the proportional Latin text draw (unicode/font.h). With --check it writes nothing and fails
// when the files there differ from what the fonts give: the shipped tables' regeneration test.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/generated_file.h"
#include "tools/fontconv/converter.h"
#include "tools/tft32/common/command.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    std::vector<std::string> fonts;
    int size = 16;
    std::string chars = "0x20-0x7E";
    int bpp = 1;
    std::string name;
    std::string out_dir = ".";
    std::string unicode_data = "/usr/share/unicode/UnicodeData.txt";
    bool strict = false;
    bool check = false;
};

bool valid_identifier(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// The ranges as the command line gives them: a list, or @FILE with one.
std::string chars_text(const std::string& chars, bool& ok) {
    ok = true;
    if (chars.empty() || chars[0] != '@') return chars;
    const auto text = tools::read_text(chars.substr(1));
    if (!text) {
        ok = false;
        return chars.substr(1);
    }
    return *text;
}

std::string canonical(const std::vector<fontconv::CharRange>& ranges) {
    std::string text;
    char buffer[32];
    for (const fontconv::CharRange& r : ranges) {
        if (r.first == r.last)
            std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(r.first));
        else
            std::snprintf(buffer, sizeof buffer, "0x%X-0x%X", static_cast<unsigned>(r.first), static_cast<unsigned>(r.last));
        text += (text.empty() ? "" : ",") + std::string(buffer);
    }
    return text;
}

int run(const Options& o) {
    const std::string command = "font";
    if (!valid_identifier(o.name)) {
        tft32::report(command, "--name must be a C++ name (letters, digits and _, not starting with a digit)");
        return 2;
    }
    bool read = true;
    const std::string text = chars_text(o.chars, read);
    if (!read) {
        tft32::report(command, "cannot read " + text);
        return 1;
    }
    std::string error;
    const auto ranges = fontconv::parse_ranges(text, error);
    if (!ranges) {
        tft32::report(command, "--chars: " + error);
        return 2;
    }
    fontconv::Request request;
    for (const std::string& f : o.fonts) request.fonts.emplace_back(f);
    request.size = o.size;
    request.bits_per_pixel = o.bpp;
    request.chars = *ranges;
    request.name = o.name;
    request.unicode_data = o.unicode_data;
    const auto table = fontconv::convert(request, error);
    if (!table) {
        tft32::report(command, error);
        return 1;
    }
    if (!table->not_found.empty()) {
        std::ostringstream list;
        for (std::size_t i = 0; i < table->not_found.size() && i < 12; ++i) {
            char cp[16];
            std::snprintf(cp, sizeof cp, "U+%04X ", static_cast<unsigned>(table->not_found[i]));
            list << cp;
        }
        if (table->not_found.size() > 12) list << "...";
        tft32::report(command, std::to_string(table->not_found.size()) + " requested characters are in none of the fonts: " +
                                   list.str());
        if (o.strict) return 1;
    }
    // The heading records what makes the table: the fonts by name (their checksums follow),
    // the size, the depth and the characters, whatever folders they were read from.
    std::string recorded = "tft32 font";
    for (const std::string& f : o.fonts) recorded += " " + fs::path(f).filename().string();
    recorded += " --size " + std::to_string(o.size) + " --bpp " + std::to_string(o.bpp) + " --name " + o.name +
                " --chars " + canonical(*ranges);
    const fs::path dir(o.out_dir);
    const std::string header = o.name + ".h";
    return tools::write_or_check("tft32 font",
                                 {{dir / header, fontconv::write_header(request, *table, recorded)},
                                  {dir / (o.name + ".cpp"),
                                   fontconv::write_table(request, *table, recorded, header)}},
                                 o.check, "the fonts give");
}

tft32::RegisterCommand registration{{"font", tft32::summary_of("font"), [](CLI::App& sub) {
    auto o = std::make_shared<Options>();
    sub.add_option("FILE", o->fonts, "font files (.ttf, .otf, .bdf); each character from the first that has it")
        ->required()
        ->check(CLI::ExistingFile);
    sub.add_option("--size", o->size, "pixels per em (a BDF font: its strike nearest to it)")->capture_default_str();
    sub.add_option("--chars", o->chars, "code points and ranges (0x20-0x7E,U+00A0-U+00FF,...) or @FILE with them")
        ->capture_default_str();
    sub.add_option("--bpp", o->bpp, "bits a pixel: 1, or 2 or 4 anti-aliased")->check(CLI::IsMember({1, 2, 4}))
        ->capture_default_str();
    sub.add_option("--name", o->name, "the table's C++ name; writes NAME.h and NAME.cpp")->required();
    sub.add_option("-o,--out", o->out_dir, "folder to write them to")->capture_default_str();
    sub.add_option("--unicode-data", o->unicode_data, "UnicodeData.txt (which presentation form is which letter's)")
        ->capture_default_str();
    sub.add_flag("--strict", o->strict, "fail when a requested character is in none of the fonts");
    tools::add_check_flag(sub, o->check, "NAME.h or NAME.cpp in the folder differ from what the fonts give");
    return std::function<int()>([o] { return run(*o); });
}}};

}  // namespace
