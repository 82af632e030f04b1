// Reading a whole input (a file, standard input) into memory with a bound on its size: an
// input longer than the bound is refused as soon as its first byte past the bound arrives,
// so memory never grows past the bound and one read's chunk, whatever the input
// (/dev/zero, a pipe that never ends). A folder is refused by name, not read.
#pragma once

#include <cstddef>
#include <string>

namespace tft32 {

struct BoundedInput {
    enum class Status {
        read,      // `bytes` holds the whole input
        too_long,  // more than the bound: nothing is kept
        failed,    // it could not be read: `error` says why
    };
    Status status = Status::failed;
    std::string bytes;
    std::string error;  // "NAME is a folder, not a file", "cannot read NAME: <reason>"
};

// Reads `fd` to its end, at most `limit` bytes; `name` is how messages call the input.
BoundedInput read_bounded(int fd, const std::string& name, std::size_t limit);
// Opens `path` and reads it as above; a file that cannot be opened fails with its reason.
BoundedInput read_bounded_file(const std::string& path, std::size_t limit);

}  // namespace tft32
