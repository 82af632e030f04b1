// The committed sources in fonts/persian/, the command fontgen as the tests run it, and the
// check that a refused source names its fault: what the fontgen_persian tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/read_text.h"

namespace fontgen_test {

using testing_support::read_text;

inline const std::filesystem::path kSources = std::filesystem::path(TFT32_SOURCE_DIR) / "fonts" / "persian";

// A committed source, read once (a map: references to its texts stay valid).
inline const std::string& committed(const std::string& name) {
    static std::map<std::string, std::string> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, read_text(kSources / name)).first;
    return it->second;
}

// Runs `fontgen <arguments>` with its error output in `errors`; returns the exit status.
inline int run_fontgen(const std::string& arguments, const std::filesystem::path& errors) {
    const std::string command =
        std::string("\"") + FONTGEN_PATH + "\" " + arguments + " 2>\"" + errors.string() + "\"";
    return std::system(command.c_str());
}

// One of `problems` holds `message`.
inline ::testing::AssertionResult has_problem(const std::vector<std::string>& problems, const std::string& message) {
    for (const std::string& p : problems)
        if (p.find(message) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected \"" << message << "\" among\n"
                                         << ::testing::PrintToString(problems);
}

}  // namespace fontgen_test
