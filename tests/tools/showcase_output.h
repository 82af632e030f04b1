// What a run of the showcase (`tft32 demo --host`, `tft32 emu`) leaves in its output folder:
// per board one PNG a scene, scenes.json and the animation, and the contact sheet beside
// them; the checks of it that the command tests share.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/read_text.h"
#include "tests/tools/run_program.h"

namespace tools_test {

using testing_support::read_text;

inline std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

inline std::string scene_file(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "scene-%02d.png", number);
    return name;
}

// The start-up and one pass of the showcase: the LPC17xx demo ends with one scene more.
inline int scene_count(const std::string& board) { return board == "sam7x" ? 12 : 13; }

// What one board's folder of a finished run must hold: every scene as a 320x240 PNG and no
// more, the animation, and scenes.json naming the board, whether the controller was
// programmed, the source ("host build", "emulated image") and each scene's file. Returns
// scenes.json.
inline nlohmann::json expect_board_output(const std::filesystem::path& out, const std::string& board, bool programmed,
                                          const std::string& source) {
    SCOPED_TRACE(board);
    const std::filesystem::path dir = out / board;
    const int scenes = scene_count(board);
    for (int n = 1; n <= scenes; ++n) {
        SCOPED_TRACE(scene_file(n));
        const sim::output::Image image = load_png((dir / scene_file(n)).string());
        EXPECT_EQ(image.width, 320);
        EXPECT_EQ(image.height, 240);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / scene_file(scenes + 1)));

    const std::string gif = read_text(dir / "showcase.gif");
    EXPECT_EQ(gif.substr(0, 4), "GIF8") << "showcase.gif is no GIF";

    const nlohmann::json json = nlohmann::json::parse(read_text(dir / "scenes.json"));
    EXPECT_EQ(json.at("board"), board);
    EXPECT_EQ(json.at("programmed"), programmed);
    EXPECT_EQ(json.at("source"), source);
    EXPECT_EQ(json.at("scenes").size(), static_cast<std::size_t>(scenes));
    for (std::size_t i = 0; i < json.at("scenes").size(); ++i) {
        const nlohmann::json& scene = json.at("scenes")[i];
        EXPECT_EQ(scene.at("number"), static_cast<int>(i) + 1);
        EXPECT_EQ(scene.at("file"), scene_file(static_cast<int>(i) + 1));
    }
    return json;
}

}  // namespace tools_test
