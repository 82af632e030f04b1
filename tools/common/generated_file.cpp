#include "tools/common/generated_file.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace tools {

std::optional<std::string> read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::vector<std::string>> read_sources(const std::string& command, const std::filesystem::path& folder,
                                                     const std::vector<std::string>& names) {
    std::vector<std::string> texts;
    for (const std::string& name : names) {
        auto text = read_text(folder / name);
        if (!text) {
            std::cerr << command << ": cannot read " << (folder / name).string() << "\n";
            return std::nullopt;
        }
        texts.push_back(std::move(*text));
    }
    return texts;
}

int write_or_check(const std::string& command, const std::vector<GeneratedFile>& files, bool check,
                   const std::string& origin) {
    int status = 0;
    for (const GeneratedFile& file : files) {
        if (check) {
            if (read_text(file.path) != file.text) {
                std::cerr << command << ": " << file.path.string() << " differs from what " << origin
                          << "; run " << command << " to regenerate it\n";
                status = 1;
            }
            continue;
        }
        std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
        out << file.text;
        if (!out) {
            std::cerr << command << ": cannot write " << file.path.string() << "\n";
            status = 1;
        }
    }
    return status;
}

int refuse(const std::string& command, const std::string& problems, const std::string& what) {
    std::cerr << problems << command << ": refused; " << what << " not written\n";
    return 1;
}

void add_check_flag(CLI::App& sub, bool& check, const std::string& what) {
    sub.add_flag("--check", check, "write nothing; fail if " + what);
}

}  // namespace tools
