#include "tests/fuzz/support/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fputs("fuzz: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

}  // namespace fuzz
