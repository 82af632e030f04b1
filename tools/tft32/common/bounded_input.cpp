#include "tools/tft32/common/bounded_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tft32 {

namespace {

BoundedInput failure(std::string message) {
    BoundedInput input;
    input.status = BoundedInput::Status::failed;
    input.error = std::move(message);
    return input;
}

// Closes the descriptor it was given.
struct ClosedAtEnd {
    int fd;
    ~ClosedAtEnd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

BoundedInput read_bounded(int fd, const std::string& name, std::size_t limit) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return failure("cannot read " + name + ": " + std::strerror(errno));
    if (S_ISDIR(status.st_mode)) return failure(name + " is a folder, not a file");
    BoundedInput input;
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure("cannot read " + name + ": " + std::strerror(errno));
        if (n == 0) break;
        if (static_cast<std::size_t>(n) > limit - input.bytes.size()) {
            input.status = BoundedInput::Status::too_long;
            input.bytes = std::string();
            return input;
        }
        input.bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
    input.status = BoundedInput::Status::read;
    return input;
}

BoundedInput read_bounded_file(const std::string& path, std::size_t limit) {
    const ClosedAtEnd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return failure("cannot read " + path + ": " + std::strerror(errno));
    return read_bounded(file.fd, path, limit);
}

}  // namespace tft32
