// `demo`: start-up and one pass of the showcase on this board's host build; one PNG a
// scene and scenes.json with each scene's statistics.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "sim/output/animation.h"
#include "tools/tft32/common/command.h"
#include "tools/tft32/common/controllers.h"
#include "board/host/demo_runner.h"
#include "board/host/host.h"
#include "lcd.h"

namespace {

struct Options {
    std::string controller = "9325";
    std::string out = "out";
    bool quiet = false;
    unsigned speed = 4;
    bool no_animation = false;
};

void print_scene(const sim::output::Scene& s) {
    std::printf("  scene-%02d  %-30s index writes %7llu  pixel strobes %7llu  drawing %9.3f ms\n", s.number,
                s.name.c_str(), static_cast<unsigned long long>(s.stats.index_writes),
                static_cast<unsigned long long>(s.stats.pixel_writes), s.stats.drawing_ns / 1e6);
    std::fflush(stdout);
}

int run(const Options& options) {
    const sim::panel::ControllerChoice choice = tft32::controller_choice(options.controller);
    const char* board = sim::board_name(host_board());
    const std::string dir = options.out + "/" + board;
    if (!options.quiet) {
        std::printf("%s: drawing the demo with the host build, %s\n", board, choice.name().c_str());
        std::fflush(stdout);
    }
    // The folder first: a run of many seconds is not thrown away for want of it. What an
    // earlier run wrote there goes, so every scene file in it is this run's.
    std::string error;
    if (!sim::output::make_folder(dir, error) || !sim::output::clear_scene_files(dir, error)) {
        tft32::report("demo", error);
        return 1;
    }
    sim::Machine machine(host_board(), choice);
    const std::vector<sim::output::Scene> scenes =
        run_demo(machine, options.quiet ? std::function<void(const sim::output::Scene&)>() : print_scene);
    const bool programmed = controller_programmed(DeviceCode);
    sim::output::RunInfo run{board, choice.name(), programmed, "host build", {}};
    if (const std::string blank = machine.panel().blank_reason(); !blank.empty()) run.notes.push_back("the glass is blank: " + blank);
    const std::vector<std::string> faults = sim::panel::describe_faults(machine.panel().faults());
    run.notes.insert(run.notes.end(), faults.begin(), faults.end());
    if (!sim::output::write_scenes(dir, run, scenes, error)) {
        tft32::report("demo", error);
        return 1;
    }
    // The animation: every scene for its pause, sped up.
    std::vector<sim::output::Frame> frames;
    for (const sim::output::Scene& s : scenes)
        frames.push_back({&s.screen, static_cast<unsigned>(s.pause_ms / std::max(1u, options.speed))});
    if (!options.no_animation && !scenes.empty() && !sim::output::write_gif(dir + "/showcase.gif", frames, error)) {
        tft32::report("demo", error);
        return 1;
    }
    if (!options.quiet)
        std::printf("%s, %s%s: %zu scenes in %s/\n", board, choice.name().c_str(),
                    programmed ? "" : " (not programmed: no initialisation sequence for this code)", scenes.size(),
                    dir.c_str());
    if (!options.quiet)
        for (const std::string& line : faults) std::printf("  %s\n", line.c_str());
    return 0;
}

tft32::RegisterCommand registration{{"demo", tft32::summary_of("demo"),
                                     [](CLI::App& sub) {
                                         auto options = std::make_shared<Options>();
                                         tft32::add_controller_option(sub, options->controller, tft32::ControllerUse::any);
                                         sub.add_option("--out", options->out, "output folder (scenes go to OUT/<board>/)")
                                             ->capture_default_str();
                                         sub.add_flag("--quiet", options->quiet, "print nothing on success");
                                         sub.add_flag("--no-animation", options->no_animation, "write no showcase.gif");
                                         sub.add_option("--speed", options->speed,
                                                        "the animation runs this many times faster than the demo")
                                             ->capture_default_str()
                                             ->check(CLI::Range(1u, 1000u));
                                         return std::function<int()>([options] { return run(*options); });
                                     }}};

}  // namespace
