// The faults a generator finds in its sources, in the order found, each a line
// "<file>:<line>: <what is wrong>" (without ":<line>" for line 0: a fault of the whole file).
// Header-only, so that the tests can drive the readers without linking the generators.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tools {

class Problems {
public:
    Problems() = default;
    // `file`: the file that add(line, message) names.
    explicit Problems(std::string file) : file_(std::move(file)) {}

    void add(int line, const std::string& message) { add(file_, line, message); }
    void add(const std::string& file, int line, const std::string& message) {
        list_.push_back(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message);
    }
    bool empty() const { return list_.empty(); }
    const std::vector<std::string>& list() const { return list_; }
    std::string text() const {
        std::string all;
        for (const std::string& p : list_) all += p + "\n";
        return all;
    }

private:
    std::string file_;
    std::vector<std::string> list_;
};

}  // namespace tools
