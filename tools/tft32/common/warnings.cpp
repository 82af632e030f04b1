#include "tools/tft32/common/warnings.h"

#include <cstdio>

namespace tft32 {

namespace {
std::size_t given = 0;  // in this run, shown or not
}  // namespace

void warn(const std::string& command, const std::string& message) {
    if (given++ < kShownWarnings) std::fprintf(stderr, "tft32 %s: warning: %s\n", command.c_str(), message.c_str());
}

std::size_t finish_warnings(const std::string& command) {
    const std::size_t held_back = given > kShownWarnings ? given - kShownWarnings : 0;
    if (held_back != 0)
        std::fprintf(stderr, "tft32 %s: warning: \u2026 and %zu more warning%s\n", command.c_str(), held_back,
                     held_back == 1 ? "" : "s");
    given = 0;
    return held_back;
}

}  // namespace tft32
