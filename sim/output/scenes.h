// Scenes of a run: at every pause of 100 ms or more, at every snapshot the application asks
// for (tft32_snapshot) and at the end of the run, the screen is captured together with what
// the bus carried since the previous scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/output/image.h"
#include "sim/board/machine.h"

namespace sim::output {

struct SceneStats {
    std::uint64_t index_writes = 0;
    std::uint64_t register_writes = 0;
    std::uint64_t pixel_writes = 0;   // pixel strobes into GRAM
    std::uint64_t pixels_changed = 0;
    std::uint64_t reads = 0;
    std::uint64_t drawing_cycles = 0;  // virtual CPU cycles from the previous pause's end
    std::uint64_t drawing_ns = 0;
};

struct Scene {
    int number = 0;             // 1, 2, ... in the order of the run
    std::string name;           // filled in by whoever knows the script
    std::uint64_t pause_ms = 0;
    std::uint64_t at_ns = 0;    // virtual time of the capture
    SceneStats stats;
    std::uint64_t instructions = 0;  // executed instructions, when an emulator ran the image
    Image screen;
};

// The time now as "2026-12-21 11:32 UTC", for the record of a run.
std::string now_utc();

// What the run was and what else it measured, for scenes.json and the contact sheet.
struct RunInfo {
    std::string board, controller;
    bool controller_programmed = true;
    std::string source = "host build";  // or "emulated image"
    std::vector<std::string> notes;     // e.g. stack use, bus timing
    std::string time = now_utc();       // when the run was made
    std::string application = "showcase";  // what ran: the showcase, or an image's name
};

// Attaches to a machine's scene mark and records every scene.
class SceneRecorder {
public:
    explicit SceneRecorder(Machine& machine);
    ~SceneRecorder();
    SceneRecorder(const SceneRecorder&) = delete;
    SceneRecorder& operator=(const SceneRecorder&) = delete;

    const std::vector<Scene>& scenes() const { return scenes_; }
    std::vector<Scene>& scenes() { return scenes_; }
    // Captures a final scene that no pause ended (a run that stops without one).
    void capture(std::uint64_t pause_ms);
    // The run is over: captures its last screen, named `name`, unless the last scene shows
    // that screen already. True if a scene was added.
    bool capture_end(const std::string& name);

private:
    Machine& machine_;
    std::vector<Scene> scenes_;
    panel::Counters last_counters_{};
    std::uint64_t drawing_started_cycle_ = 0;
    bool in_scene_pause_ = false;
    Observers<std::uint64_t>::Subscription scene_mark_;
    Observers<>::Subscription pause_end_;
    Observers<const std::string&>::Subscription snapshot_;
};

// Creates `dir` and its parents if missing; false with "cannot create DIR: <reason>".
bool make_folder(const std::string& dir, std::string& error);

// Removes from `dir` what an earlier run wrote there: scene-NN.png, scenes.json and
// showcase.gif, and nothing else, so a new run's scenes.json never lists fewer scenes than
// the folder holds pictures of. A missing folder has nothing to clear. False with a message
// if a file could not be removed.
bool clear_scene_files(const std::string& dir, std::string& error);

// Writes scene-NN.png for every scene into `dir` (created if missing) and scenes.json with
// the names and statistics; returns false with a message on failure.
bool write_scenes(const std::string& dir, const RunInfo& run, const std::vector<Scene>& scenes, std::string& error);

}  // namespace sim::output
