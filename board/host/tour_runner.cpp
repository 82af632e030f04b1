#include "board/host/tour_runner.h"

#include "board/host/host.h"
#include "board/traits.h"
#include "lcd.h"
#include "tour/tour.h"

namespace {

std::vector<sim::output::Scene> run_part(sim::Machine& machine, void (*pass)(), const char* const* names, unsigned count) {
    sim::CurrentMachine current(machine);
    sim::output::SceneRecorder recorder(machine);
    host_platform_startup();
    tft32_board_start();
    LCD_Init();
    pass();
    std::vector<sim::output::Scene> scenes = std::move(recorder.scenes());
    for (std::size_t i = 0; i < scenes.size(); ++i) scenes[i].name = i < count ? names[i] : "Scene";
    return scenes;
}

}  // namespace

std::vector<sim::output::Scene> run_tour(sim::Machine& machine) {
    return run_part(machine, tour_pass, tour::kSceneNames, tour::kSceneCount);
}

std::vector<sim::output::Scene> run_tour_unicode(sim::Machine& machine) {
    return run_part(machine, tour_unicode_pass, tour::kUnicodeSceneNames, tour::kUnicodeSceneCount);
}
