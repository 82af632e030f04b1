// A scratch folder for one run of ucdgen: data/ (copies of the character data files the
// command reads) and out/.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include "tests/support/read_text.h"

namespace ucdgen_test {

namespace fs = std::filesystem;
inline const fs::path kData = "/usr/share/unicode";

using testing_support::read_text;

struct Scratch {
    fs::path dir;
    // `files`: paths below the character data folder, copied to data/.
    Scratch(const std::string& name, std::initializer_list<const char*> files)
        : dir(fs::path(TFT32_BINARY_DIR) / "scratch" / name) {
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        for (const char* file : files) {
            fs::create_directories((dir / "data" / file).parent_path());
            fs::copy_file(kData / file, dir / "data" / file);
        }
    }
    // Appends a line to one of the data files; returns its line number.
    int append(const std::string& file, const std::string& line) const {
        const std::string text = read_text(dir / "data" / file);
        std::ofstream(dir / "data" / file, std::ios::app) << line << "\n";
        return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    // Runs `ucdgen <command> <data option> data/ --output out/ <more>`; returns the exit
    // status and stderr.
    std::pair<int, std::string> run(const std::string& command, const std::string& data_option,
                                    const std::string& more = "") const {
        const std::string line = std::string("\"") + UCDGEN_PATH + "\" " + command + " " + data_option + " \"" +
                                 (dir / "data").string() + "\" --output \"" + (dir / "out").string() + "\" " +
                                 more + " 2>\"" + (dir / "errors.txt").string() + "\"";
        const int status = std::system(line.c_str());
        return {status, read_text(dir / "errors.txt")};
    }
};

}  // namespace ucdgen_test
