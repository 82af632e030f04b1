// ucdgen bidi: the properties of the bidirectional algorithm, from DerivedBidiClass.txt
// (with its @missing defaults), BidiMirroring.txt and BidiBrackets.txt to
// Source/unicode/bidi_table.cpp.
#include <array>
#include <memory>
#include <sstream>
#include <vector>

#include "tools/common/generated_file.h"
#include "tools/tft32/common/command.h"
#include "tools/ucdgen/ucd_file.h"

namespace {

using namespace ucdgen;

constexpr char32_t kCodePoints = 0x110000;

// Bidi_Class values as the files name them: short names in the data, long ones in the
// @missing lines. The order is the firmware's enum BidiClass.
struct ClassName {
    const char* short_name;
    const char* long_name;
};
constexpr std::array<ClassName, 23> kClassNames{{
    {"L", "Left_To_Right"},          {"R", "Right_To_Left"},
    {"AL", "Arabic_Letter"},         {"EN", "European_Number"},
    {"ES", "European_Separator"},    {"ET", "European_Terminator"},
    {"AN", "Arabic_Number"},         {"CS", "Common_Separator"},
    {"NSM", "Nonspacing_Mark"},      {"BN", "Boundary_Neutral"},
    {"B", "Paragraph_Separator"},    {"S", "Segment_Separator"},
    {"WS", "White_Space"},           {"ON", "Other_Neutral"},
    {"LRE", "Left_To_Right_Embedding"}, {"LRO", "Left_To_Right_Override"},
    {"RLE", "Right_To_Left_Embedding"}, {"RLO", "Right_To_Left_Override"},
    {"PDF", "Pop_Directional_Format"},  {"LRI", "Left_To_Right_Isolate"},
    {"RLI", "Right_To_Left_Isolate"},   {"FSI", "First_Strong_Isolate"},
    {"PDI", "Pop_Directional_Isolate"},
}};

int class_index(const std::string& name) {
    for (std::size_t i = 0; i < kClassNames.size(); ++i)
        if (name == kClassNames[i].short_name || name == kClassNames[i].long_name) return static_cast<int>(i);
    return -1;
}

// The class of every code point: the @missing defaults in file order (a later, narrower
// line overrides the general one), then the listed values, each code point listed once.
std::optional<std::vector<uint8_t>> read_classes(const UcdFile& file, Problems& problems) {
    std::vector<uint8_t> classes(kCodePoints, 0xFF);
    for (const DataLine& line : file.missing) {
        const auto range = line.fields.size() == 2 ? parse_range(line.fields[0]) : std::nullopt;
        const int c = line.fields.size() == 2 ? class_index(line.fields[1]) : -1;
        if (!range || c < 0) {
            problems.add(file.path, line.number, "an @missing line is not 'range; class'");
            continue;
        }
        for (char32_t cp = range->first; cp <= range->last; ++cp) classes[cp] = static_cast<uint8_t>(c);
    }
    std::vector<bool> listed(kCodePoints, false);
    for (const DataLine& line : file.lines) {
        const auto range = line.fields.size() == 2 ? parse_range(line.fields[0]) : std::nullopt;
        const int c = line.fields.size() == 2 ? class_index(line.fields[1]) : -1;
        if (!range || c < 0) {
            problems.add(file.path, line.number, "not 'range; class' with a known Bidi_Class");
            continue;
        }
        for (char32_t cp = range->first; cp <= range->last; ++cp) {
            if (listed[cp]) problems.add(file.path, line.number, "U+" + hex(cp).substr(2) + " listed twice");
            listed[cp] = true;
            classes[cp] = static_cast<uint8_t>(c);
        }
    }
    for (char32_t cp = 0; cp < kCodePoints; ++cp)
        if (classes[cp] == 0xFF) {
            problems.add(file.path, 0, "no class (nor default) for U+" + hex(cp).substr(2));
            break;
        }
    if (!problems.empty()) return std::nullopt;
    return classes;
}

struct Pair {
    char32_t cp;
    char32_t other;
    char type;  // brackets: 'o' or 'c'
};

// BidiMirroring.txt ("cp; mirror") or BidiBrackets.txt ("cp; pair; o|c"), sorted by the file.
std::vector<Pair> read_pairs(const UcdFile& file, bool brackets, Problems& problems) {
    std::vector<Pair> pairs;
    const std::size_t fields = brackets ? 3 : 2;
    for (const DataLine& line : file.lines) {
        const auto cp = line.fields.size() == fields ? parse_code_point(line.fields[0]) : std::nullopt;
        const auto other = line.fields.size() == fields ? parse_code_point(line.fields[1]) : std::nullopt;
        const char type = brackets && line.fields.size() == fields && line.fields[2].size() == 1 ? line.fields[2][0] : 0;
        if (!cp || !other || (brackets && type != 'o' && type != 'c')) {
            problems.add(file.path, line.number, brackets ? "not 'cp; pair; o|c'" : "not 'cp; mirror'");
            continue;
        }
        if (*cp > 0xFFFF || *other > 0xFFFF) {
            problems.add(file.path, line.number, "outside the BMP: the table holds 16-bit code points");
            continue;
        }
        if (!pairs.empty() && pairs.back().cp >= *cp) {
            problems.add(file.path, line.number, "not in rising code point order");
            continue;
        }
        pairs.push_back({*cp, *other, type});
    }
    return pairs;
}

std::string write_table(const std::vector<uint8_t>& classes, const std::vector<Pair>& mirrors,
                        const std::vector<Pair>& brackets) {
    std::ostringstream out;
    out << generated_banner("bidi",
                            {"extracted/DerivedBidiClass.txt (with its @missing defaults)", "BidiMirroring.txt",
                             "BidiBrackets.txt"},
                            "The properties of the bidirectional algorithm; layout in bidi_table.h.");
    out << "#include \"unicode/bidi_table.h\"\n\nnamespace unicode::tables {\n\n";
    out << "using enum BidiClass;\n\n";

    out << "// Bidi_Class in ranges of equal class, each from its first code point to the next one's.\n";
    out << "extern constexpr BidiClassRange kBidiClassRanges[] = {\n";
    int ranges = 0;
    for (char32_t cp = 0; cp < kCodePoints; ++cp) {
        if (cp > 0 && classes[cp] == classes[cp - 1]) continue;
        out << "    bidi_range(" << hex(cp) << ", " << kClassNames[classes[cp]].short_name << "),\n";
        ++ranges;
    }
    out << "};\nextern constexpr int kBidiClassRangeCount = " << ranges << ";\n";
    out << "static_assert(sizeof kBidiClassRanges / sizeof kBidiClassRanges[0] == kBidiClassRangeCount);\n";
    out << "static_assert(covers_all_code_points(kBidiClassRanges));\n\n";

    out << "// Bidi_Mirroring_Glyph, by code point.\n";
    out << "extern constexpr MirrorPair kMirrorPairs[] = {\n";
    for (std::size_t i = 0; i < mirrors.size(); ++i)
        out << (i % 6 == 0 ? "    " : " ") << "{" << hex(mirrors[i].cp) << ", " << hex(mirrors[i].other) << "},"
            << (i % 6 == 5 || i + 1 == mirrors.size() ? "\n" : "");
    out << "};\nextern constexpr int kMirrorPairCount = " << mirrors.size() << ";\n";
    out << "static_assert(sizeof kMirrorPairs / sizeof kMirrorPairs[0] == kMirrorPairCount);\n";
    out << "static_assert(strictly_rising(kMirrorPairs));\n";
    out << "static_assert(mirrors_pair_up(kMirrorPairs));\n\n";

    out << "// Bidi_Paired_Bracket and Bidi_Paired_Bracket_Type, by code point.\n";
    out << "extern constexpr BracketEntry kBrackets[] = {\n";
    for (std::size_t i = 0; i < brackets.size(); ++i)
        out << (i % 3 == 0 ? "    " : " ") << "{" << hex(brackets[i].cp) << ", " << hex(brackets[i].other) << ", "
            << (brackets[i].type == 'o' ? "BracketType::open" : "BracketType::close") << "},"
            << (i % 3 == 2 || i + 1 == brackets.size() ? "\n" : "");
    out << "};\nextern constexpr int kBracketCount = " << brackets.size() << ";\n";
    out << "static_assert(sizeof kBrackets / sizeof kBrackets[0] == kBracketCount);\n";
    out << "static_assert(strictly_rising(kBrackets));\n";
    out << "static_assert(brackets_pair_up(kBrackets));\n\n";
    out << "}  // namespace unicode::tables\n";
    return out.str();
}

int run(const TableOptions& options) {
    Problems problems;
    const std::string dir = options.data_dir + "/";
    const auto classes_file = read_ucd_file(dir + "extracted/DerivedBidiClass.txt", problems);
    const auto mirror_file = read_ucd_file(dir + "BidiMirroring.txt", problems);
    const auto bracket_file = read_ucd_file(dir + "BidiBrackets.txt", problems);
    std::optional<std::vector<uint8_t>> classes;
    std::vector<Pair> mirrors, brackets;
    if (classes_file) classes = read_classes(*classes_file, problems);
    if (mirror_file) mirrors = read_pairs(*mirror_file, false, problems);
    if (bracket_file) brackets = read_pairs(*bracket_file, true, problems);
    if (!problems.empty() || !classes) return tools::refuse("ucdgen bidi", problems.text(), "the table was");
    return write_or_check(options, "bidi", "bidi_table.cpp", write_table(*classes, mirrors, brackets));
}

const tft32::RegisterCommand registration{{
    "bidi",
    "bidi classes, mirroring and paired brackets (DerivedBidiClass, BidiMirroring, BidiBrackets -> bidi_table.cpp)",
    [](CLI::App& sub) -> std::function<int()> {
        auto options = std::make_shared<TableOptions>();
        add_table_options(sub, *options);
        return [options] { return run(*options); };
    },
}};

}  // namespace
