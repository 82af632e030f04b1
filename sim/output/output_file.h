// Files the tools write: every write, the flush and the close are checked; a file that could
// not be written completely is removed, so no half-written picture or trace is left behind.
// Files are created with mode 0666 less the umask (0644 under the usual umask of 022).
#pragma once

#include <string>
#include <string_view>

namespace sim::output {

// "cannot write PATH: <the system's reason>".
std::string cannot_write(const std::string& path, int errno_value);

// Writes `bytes` as the whole of `path`. On failure returns false, removes what was written
// and sets `error` to cannot_write's message.
bool write_file(const std::string& path, std::string_view bytes, std::string& error);

// A file written piece by piece (a trace), buffered; the first failure is kept and reported
// by close(). A file that is not closed successfully is removed when this is destroyed.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open(const std::string& path, std::string& error);
    bool is_open() const { return fd_ >= 0; }
    void write(std::string_view bytes);
    // Flushes and closes; false with `error` set if anything since open() failed.
    bool close(std::string& error);
    // Closes without keeping anything: a regular file is removed (a file that turned out to
    // hold nothing of use is not left behind).
    void discard();
    const std::string& path() const { return path_; }

private:
    void flush();

    int fd_ = -1;
    bool regular_ = false;  // only a regular file is removed on failure (never /dev/full)
    int errno_ = 0;         // the first failure
    std::string path_;
    std::string buffer_;
};

}  // namespace sim::output
