// Running the built command-line programs from tests: exit status, stdout and stderr of one
// run, and a temporary folder per test for what the programs write.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sim/output/image.h"

extern char** environ;

namespace tools_test {

inline const std::string kTft32 = TFT32_BINARY_DIR "/tools/tft32/tft32";
inline std::string board_program(const std::string& board) { return TFT32_BINARY_DIR "/tools/tft32/tft32-" + board; }

// Owns one file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    UniqueFd read, write;
};

inline Pipe make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

struct RunResult {
    bool exited = false;  // false: killed by a signal (or the time limit)
    int exit_code = -1;
    int signal = 0;
    bool timed_out = false;
    std::string out, err;
    long peak_rss_kib = 0;  // the program's largest resident set (and its children's), from wait4

    // For assertion messages.
    std::string describe() const {
        std::string what = exited ? "exit " + std::to_string(exit_code) : "signal " + std::to_string(signal);
        if (timed_out) what += " (time limit)";
        return what + "\n--- stdout ---\n" + out + "\n--- stderr ---\n" + err;
    }
};

// Where a run's standard input comes from and its standard output goes, when not the
// defaults (no input; output read by the test).
struct Redirect {
    std::string input;   // a path opened for reading as standard input (a file, a folder, /dev/zero)
    std::string output;  // a path opened for writing as standard output (/dev/full); `out` stays empty
};

// Runs `program` with `args` in `cwd` (empty: the test's own), reading both of its outputs
// until it ends. A run over `limit` is killed, so a hang fails the test instead of the suite.
inline RunResult run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd = {},
                     std::chrono::seconds limit = std::chrono::seconds(900), const Redirect& redirect = {}) {
    Pipe out = make_pipe(), err = make_pipe();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (redirect.output.empty())
        posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, redirect.output.c_str(), O_WRONLY, 0);
    if (!redirect.input.empty()) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, redirect.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    std::vector<std::string> storage{program};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    // Only the child keeps the write ends: the reads below see the end of file when it exits.
    out.write.reset();
    err.write.reset();

    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::array<pollfd, 2> fds{{{out.read.get(), POLLIN, 0}, {err.read.get(), POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            result.timed_out = true;
            break;
        }
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;  // the UniqueFd still closes it
                --open;
            }
        }
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.peak_rss_kib = usage.ru_maxrss;
    result.exited = WIFEXITED(status);
    result.exit_code = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

inline RunResult tft32(const std::vector<std::string>& args, const std::string& cwd = {}) { return run(kTft32, args, cwd); }

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tft32-tools-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline sim::output::Image load_png(const std::string& path) {
    sim::output::Image image;
    std::string error;
    if (!sim::output::read_png(path, image, error)) throw std::runtime_error(error);
    return image;
}

inline std::size_t distinct_colours(const sim::output::Image& image) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) colours.insert(image.get(x, y));
    return colours.size();
}

}  // namespace tools_test
