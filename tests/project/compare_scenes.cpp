// compare_scenes EXPECTED_DIR ACTUAL_DIR: the scenes scene-NN.png of ACTUAL_DIR are as many
// as EXPECTED_DIR's and equal them pixel for pixel (PNG files of the same pixels may differ
// in their bytes). Prints the first difference and exits 1, or exits 0.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "sim/output/image.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> scenes_in(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("scene-", 0) == 0 && entry.path().extension() == ".png") names.insert(name);
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: compare_scenes EXPECTED_DIR ACTUAL_DIR\n");
        return 2;
    }
    const fs::path expected_dir = argv[1], actual_dir = argv[2];
    const std::set<std::string> expected = scenes_in(expected_dir), actual = scenes_in(actual_dir);
    if (expected.empty()) {
        std::printf("no scenes in %s\n", argv[1]);
        return 1;
    }
    if (expected != actual) {
        std::printf("%s holds %zu scenes, %s %zu\n", argv[1], expected.size(), argv[2], actual.size());
        return 1;
    }
    for (const std::string& name : expected) {
        sim::output::Image want, got;
        std::string error;
        if (!sim::output::read_png((expected_dir / name).string(), want, error) ||
            !sim::output::read_png((actual_dir / name).string(), got, error)) {
            std::printf("%s\n", error.c_str());
            return 1;
        }
        if (want.width != got.width || want.height != got.height) {
            std::printf("%s: %dx%d, not %dx%d\n", name.c_str(), got.width, got.height, want.width, want.height);
            return 1;
        }
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x)
                if (want.get(x, y) != got.get(x, y)) {
                    std::printf("%s: pixel (%d, %d) is 0x%06X, not 0x%06X\n", name.c_str(), x, y, got.get(x, y),
                                want.get(x, y));
                    return 1;
                }
    }
    std::printf("%zu scenes equal\n", expected.size());
    return 0;
}
