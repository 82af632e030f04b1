// The whole showcase on controllers the firmware does not program: codes it does not know
// (0x0000, 0xFFFF, and 0x9919, which answers like the SSD family) and no panel at all. Each run
// must finish, with every scene, without going past the bus traffic and the pauses of a run
// on a programmed controller, and without an electrical fault on the bus.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "board/host/demo_runner.h"
#include "board/host/host.h"
#include "lcd.h"
#include "sim/output/image.h"
#include "tests/firmware/robustness/robustness_fixture.h"

namespace {

using robustness_test::StrobeCounter;
using robustness_test::StrobeLimitReached;
using sim::panel::Fault;

struct ShowcaseRun {
    bool finished = false;
    std::vector<std::string> scene_names;
    std::uint64_t strobes = 0;
    std::uint64_t busy_passes = 0;
    unsigned short device_code = 0;
    bool display_on = false;
    int scenes_not_blank = 0;  // scenes whose picture is not the glass's blank colour throughout
    sim::panel::Counters counters;
    std::vector<Fault> faults;
};

// The start-up and one showcase pass, as the demo runs them, stopped after `strobe_limit`
// strobes if it has not finished by then.
ShowcaseRun run_showcase(const char* controller, std::uint64_t strobe_limit) {
    sim::Machine machine(host_board(), testing_support::controller(controller));
    ShowcaseRun run;
    {
        StrobeCounter counter(machine, strobe_limit);
        try {
            for (const sim::output::Scene& scene : run_demo(machine)) {
                run.scene_names.push_back(scene.name);
                const std::uint32_t blank = sim::output::rgb565_to_rgb888(machine.panel().blank_color());
                bool blank_throughout = true;
                for (int y = 0; y < scene.screen.height; ++y)
                    for (int x = 0; x < scene.screen.width; ++x) blank_throughout = blank_throughout && scene.screen.get(x, y) == blank;
                run.scenes_not_blank += !blank_throughout;
            }
            run.finished = true;
        } catch (const StrobeLimitReached&) {
        }
        run.strobes = counter.strobes();
    }
    run.busy_passes = machine.busy_passes();
    run.device_code = DeviceCode;
    run.display_on = machine.panel().display_on();
    run.counters = machine.panel().counters();
    run.faults = machine.panel().faults();
    return run;
}

bool electrical(const Fault& fault) {
    return fault.kind == Fault::Kind::contention || fault.kind == Fault::Kind::strobe_without_cs ||
           fault.kind == Fault::Kind::data_changed_during_write;
}

struct Case {
    const char* controller;
    bool panel_fitted;
};

TEST(UnprogrammedControllers, ShowcaseCompletesWithinTheBoundsOfAProgrammedRun) {
    const ShowcaseRun reference = run_showcase("9325", ~std::uint64_t{0});
    ASSERT_TRUE(reference.finished);
    ASSERT_TRUE(reference.display_on);
    ASSERT_GT(reference.scenes_not_blank, 0) << "the blank test can see a picture";

    const Case cases[] = {{"0000", true}, {"ffff", true}, {"9919", true}, {"1234", true}, {"none", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller);
        // Twice the reference's strobes: the same script on a controller that is never
        // programmed has no more to send (only the initialisation sequence is left out).
        const ShowcaseRun run = run_showcase(c.controller, 2 * reference.strobes);
        ASSERT_TRUE(run.finished) << "stopped after " << run.strobes
                                  << " strobes; a programmed controller's run takes " << reference.strobes;
        EXPECT_EQ(run.scene_names, reference.scene_names);
        EXPECT_LE(run.strobes, reference.strobes);
        EXPECT_LE(run.busy_passes, reference.busy_passes);

        // Identified as what it answered and left unprogrammed: its display never comes on.
        EXPECT_FALSE(controller_programmed(run.device_code)) << std::hex << run.device_code;
        EXPECT_FALSE(run.display_on);
        // So every picture shows what such a panel shows: its reset state, the glass blank.
        EXPECT_EQ(run.scenes_not_blank, 0);
        for (const Fault& fault : run.faults) EXPECT_FALSE(electrical(fault)) << fault.detail;

        if (c.panel_fitted) {
            EXPECT_EQ(run.device_code, testing_support::controller(c.controller).code);
            // The drawing still reaches the controller's GRAM.
            EXPECT_GT(run.counters.pixel_writes, 0u);
        } else {
            // Nothing answers: the identification reads the released data lines, which the
            // port's pull-ups hold high, and no strobe is taken by anyone.
            EXPECT_EQ(run.device_code, 0xFFFFu);
            EXPECT_EQ(run.counters.index_writes + run.counters.register_writes + run.counters.pixel_writes +
                          run.counters.reads,
                      0u);
        }
    }
}

}  // namespace
