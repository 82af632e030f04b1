// The files the generators (fontgen, ucdgen) make: reading their sources, and writing the
// generated files or, with --check, comparing them with the committed ones.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// The whole file, byte for byte; nullopt when it cannot be read.
std::optional<std::string> read_text(const std::filesystem::path& path);

// The texts of `names` in `folder`, in order; nullopt after "<command>: cannot read <path>"
// on stderr for the first one that cannot be read.
std::optional<std::vector<std::string>> read_sources(const std::string& command, const std::filesystem::path& folder,
                                                     const std::vector<std::string>& names);

struct GeneratedFile {
    std::filesystem::path path;
    std::string text;
};

// Writes every file, or with `check` compares each with the one at its path; each failure is
// a line "<command>: ..." on stderr; a file that differs "from what <origin>" ("the sources
// give"). Returns the exit status: 0, or 1 when any file failed.
int write_or_check(const std::string& command, const std::vector<GeneratedFile>& files, bool check,
                   const std::string& origin);

// Prints the problems and "<command>: refused; <what> not written" on stderr; returns 1.
int refuse(const std::string& command, const std::string& problems, const std::string& what);

// The --check flag of a generator command.
void add_check_flag(CLI::App& sub, bool& check, const std::string& what);

}  // namespace tools
