// `tft32 new DIR`: a new application of tft32 in DIR, from the project template
// (templates/application): a CMakeLists.txt that finds the installed SDK and links
// tft32::<board>, presets for both boards, a main.cpp with a first screen, a Makefile with
// run, flash and debug targets, a README and a .gitignore. Nothing written names a path
// outside DIR: the project finds the SDK when it is configured (from the tft32 on the PATH).
//
// The template comes from the SDK this program is installed in (PREFIX/share/tft32), or
// from the tree it was built in.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "sim/output/output_file.h"
#include "tools/tft32/common/command.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string dir;
    std::string name;
    std::string tft32_dir;  // a tree or an installed prefix; empty: this program's own
};

// Where the project template is: under an installed prefix or a source tree.
std::optional<fs::path> template_in(const fs::path& root) {
    for (const fs::path& candidate : {root / "share" / "tft32" / "templates" / "application",
                                      root / "templates" / "application"}) {
        std::error_code ec;
        if (fs::is_directory(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

// This program's template: the prefix it is installed in (PREFIX/bin/tft32), else the tree it
// was built from.
std::optional<fs::path> own_template() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        if (auto found = template_in(self.parent_path().parent_path())) return found;
    return template_in(TFT32_SOURCE_DIR);
}

// The project's name as CMake and C accept it: letters, digits and underscores, not
// starting with a digit.
bool valid_name(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

std::string replaced(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "tft32 new: %s\n", message.c_str());
    return 1;
}

int run(const Options& o) {
    const std::string name = o.name.empty() ? fs::path(o.dir).filename().string() : o.name;
    if (!valid_name(name)) {
        std::fprintf(stderr, "tft32 new: '%s' is not a project name (letters, digits and _, not starting with a digit); "
                             "give one with --name\n", name.c_str());
        return 2;
    }
    const std::optional<fs::path> templates = o.tft32_dir.empty() ? own_template() : template_in(o.tft32_dir);
    if (!templates)
        return fail(o.tft32_dir.empty() ? "no project template beside this program nor in the tree it was built from "
                                          "(--tft32 names a tft32 tree or installed prefix)"
                                        : "no project template in " + o.tft32_dir +
                                              " (neither share/tft32/templates/application nor templates/application)");
    std::error_code ec;
    if (fs::exists(o.dir, ec) && !fs::is_empty(o.dir, ec)) return fail(o.dir + " exists and is not empty");
    fs::create_directories(o.dir, ec);
    if (ec) return fail("cannot create " + o.dir + ": " + ec.message());
    for (const fs::directory_entry& entry : fs::directory_iterator(*templates)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) return fail("cannot read " + entry.path().string());
        const fs::path target = fs::path(o.dir) / entry.path().filename();
        std::string error;
        if (!sim::output::write_file(target.string(), replaced(text.str(), "@NAME@", name), error)) return fail(error);
    }
    std::printf("%s: a tft32 application for both boards (its README.md says more)\n", o.dir.c_str());
    std::printf("  cd %s && make run BOARD=sam7x     (or BOARD=lpc17xx): builds %s.elf and runs it on the emulator\n",
                o.dir.c_str(), name.c_str());
    std::printf("  make flash BOARD=sam7x, make debug BOARD=sam7x: into the chip, or under gdb on the emulator\n");
    return 0;
}

tft32::RegisterCommand registration{{"new", tft32::summary_of("new"),
                                     [](CLI::App& sub) {
                                         auto options = std::make_shared<Options>();
                                         sub.add_option("DIR", options->dir, "the new project's folder")->required();
                                         sub.add_option("--name", options->name,
                                                        "the project's name; without it, the folder's name");
                                         sub.add_option("--tft32", options->tft32_dir,
                                                        "the tft32 tree or installed prefix whose project template is used; "
                                                        "without it, this program's own");
                                         return std::function<int()>([options] { return run(*options); });
                                     }}};

}  // namespace
