// tft32-golden-pair OLD.png NEW.png -o OUT.png [--scale N]: OLD on the left, NEW on the right,
// each pixel enlarged N times (default 2), a grey bar between them; prints how many pixels of
// the two differ. Both must be the same size.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/output/image.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: tft32-golden-pair OLD.png NEW.png -o OUT.png [--scale N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string inputs[2], out;
    int count = 0, scale = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
            if (scale < 1 || scale > 8) return usage();
        } else if (count < 2 && !arg.starts_with("-")) {
            inputs[count++] = arg;
        } else {
            return usage();
        }
    }
    if (count != 2 || out.empty()) return usage();

    sim::output::Image old_image, new_image;
    std::string error;
    if (!sim::output::read_png(inputs[0], old_image, error) || !sim::output::read_png(inputs[1], new_image, error)) {
        std::fprintf(stderr, "tft32-golden-pair: %s\n", error.c_str());
        return 1;
    }
    if (old_image.width != new_image.width || old_image.height != new_image.height) {
        std::fprintf(stderr, "tft32-golden-pair: %s is %dx%d, %s %dx%d\n", inputs[0].c_str(), old_image.width,
                     old_image.height, inputs[1].c_str(), new_image.width, new_image.height);
        return 1;
    }
    int differing = 0;
    for (int y = 0; y < old_image.height; ++y)
        for (int x = 0; x < old_image.width; ++x) differing += old_image.get(x, y) != new_image.get(x, y);

    const sim::output::Image left = sim::output::scaled(old_image, scale), right = sim::output::scaled(new_image, scale);
    constexpr int kBar = 8;
    constexpr std::uint32_t kGrey = 0x808080;
    sim::output::Image pair(left.width + kBar + right.width, left.height, kGrey);
    for (int y = 0; y < left.height; ++y)
        for (int x = 0; x < left.width; ++x) {
            pair.set(x, y, left.get(x, y));
            pair.set(left.width + kBar + x, y, right.get(x, y));
        }
    if (!sim::output::write_png(out, pair, error)) {
        std::fprintf(stderr, "tft32-golden-pair: %s\n", error.c_str());
        return 1;
    }
    std::printf("%d of %d pixels differ\n", differing, old_image.width * old_image.height);
    return 0;
}
