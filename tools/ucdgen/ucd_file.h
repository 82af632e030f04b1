// Reading the Unicode character data files (semicolon-separated fields, '#' comments,
// '# @missing:' default lines) and writing the generated tables, shared by the commands.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/common/problems.h"

namespace ucdgen {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// One data line of a file: its number (from 1) and its fields, trimmed.
struct DataLine {
    int number;
    std::vector<std::string> fields;
};

struct UcdFile {
    std::string path;
    std::vector<DataLine> lines;    // the data lines
    std::vector<DataLine> missing;  // the '# @missing:' lines, in file order
};

using tools::Problems;

std::optional<UcdFile> read_ucd_file(const std::string& path, Problems& problems);

// "0041" or "0041..005A"; nullopt unless both are code points (<= 10FFFF) in order.
std::optional<CodePointRange> parse_range(const std::string& field);
std::optional<char32_t> parse_code_point(const std::string& field);

// The options every table command takes, and the write (or --check) of its outputs.
struct TableOptions {
    std::string data_dir = "/usr/share/unicode";
    std::string output_dir = "Source/unicode";
    bool check = false;
};
// The data folder's option is `data_option` (--data; the joining table's command names it --source).
void add_table_options(CLI::App& sub, TableOptions& options, const std::string& data_option = "--data");

// The banner of a generated file: what wrote it and from which sources.
std::string generated_banner(const std::string& command, const std::vector<std::string>& sources,
                             const std::string& what);

// Writes `text` to output_dir/name, or with --check compares it; returns the exit status.
int write_or_check(const TableOptions& options, const std::string& command, const std::string& name,
                   const std::string& text);

std::string hex(char32_t cp, int digits = 4);

}  // namespace ucdgen
