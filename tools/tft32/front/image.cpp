// `tft32 image FILE.png --format bitmap|bmp|picture|frame|rgb565 [--dither] -o FILE.h`: a
// picture as a constant table for the firmware's calls (tools/picture).
#include <memory>

#include "tools/picture/command.h"
#include "tools/tft32/common/command.h"

namespace {

tft32::RegisterCommand registration{{"image", tft32::summary_of("image"), [](CLI::App& sub) {
                                         auto o = std::make_shared<tools::picture::CommandOptions>();
                                         tools::picture::add_options(sub, *o);
                                         return std::function<int()>(
                                             [o] { return tools::picture::run(*o, "tft32 image"); });
                                     }}};

}  // namespace
