// The bus moves its own pins and no other: an application's pins on the same ports (outputs
// at levels of its own, inputs) keep their direction and level through every operation of
// the tour, however the bus writes its ports (set and clear registers, ODSR with its write
// mask, FIOPIN under FIOMASK); and the port registers the bus borrows are handed back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/emu/elf_image.h"
#include "sim/emu/emulator.h"
#include "tests/emu/emulated_checks.h"

namespace {

using emu_checks::kBoard;

struct PortPins {
    int port;           // the MCU model's port index
    std::uint32_t base;  // the port's registers
    std::uint32_t bus;   // the pins of the bus on it
};

// PIOA (control), PIOB (data) on the SAM7X; ports 0 (data lanes) and 2 (control, reset) on
// the LPC17xx, and port 1, which the bus does not use at all.
std::vector<PortPins> ports() {
    if (kBoard == sim::Board::sam7x) return {{0, 0xFFFFF400u, 0x3C000000u}, {1, 0xFFFFF600u, 0x0000FFFFu}};
    return {{0, 0x2009C000u, 0x007F8FF0u}, {1, 0x2009C020u, 0}, {2, 0x2009C040u, 0x00002F00u}};
}

// The application's pins: every other one of the pins beside the bus an output, at
// alternating levels (on the SAM7X with its output writes left enabled, as code before the
// bus set-up may leave them); the rest inputs.
constexpr std::uint32_t kOutputs = 0x55555555u, kHigh = 0x33333333u;

void set_up_application_pins(sim::mcu::Mcu& mcu, const PortPins& p) {
    const std::uint32_t outputs = kOutputs & ~p.bus, high = kHigh & ~p.bus;
    if (kBoard == sim::Board::sam7x) {
        mcu.write(p.base + 0x00, 4, outputs);  // PER
        mcu.write(p.base + 0x10, 4, outputs);  // OER
        mcu.write(p.base + 0x30, 4, high);     // SODR
        mcu.write(p.base + 0xA0, 4, outputs);  // OWER: output writes on, left from before
    } else {
        mcu.write(p.base + 0x00, 4, outputs);  // FIODIR
        mcu.write(p.base + 0x18, 4, high);     // FIOSET
    }
}

struct Drift {
    std::uint64_t changes = 0;  // bus changes seen
    std::uint64_t wrong = 0;    // of them, with another pin moved
    std::string first;
};

TEST(OtherPins, TheTourMovesNoPinButTheBusOnEveryPort) {
    std::string error;
    const std::optional<sim::emu::ElfImage> image = sim::emu::ElfImage::load(TFT32_TOUR_IMAGE, error);
    ASSERT_TRUE(image) << error << " (build the images first: make images)";
    sim::panel::ControllerChoice ili9325;
    ASSERT_TRUE(sim::panel::ControllerChoice::parse("9325", ili9325));
    sim::Machine machine(kBoard, ili9325);
    sim::emu::Options options;
    options.instruction_limit = 400'000'000;
    options.wall_clock_limit = std::chrono::seconds(600);
    const std::unique_ptr<sim::emu::Emulator> emulator = sim::emu::Emulator::create(machine, *image, options, error);
    ASSERT_TRUE(emulator) << error;
    // The clocks are up at main; the bus is set up after it.
    const sim::emu::Outcome at_main = emulator->run_to("main");
    ASSERT_TRUE(at_main.ok()) << at_main.message;
    sim::mcu::Mcu& mcu = machine.mcu();
    for (const PortPins& p : ports()) set_up_application_pins(mcu, p);

    Drift drift;
    const auto check = [&] {
        for (const PortPins& p : ports()) {
            const sim::mcu::PortState& s = mcu.port(p.port);
            const std::uint32_t outputs = kOutputs & ~p.bus, high = kHigh & ~p.bus;
            if ((s.output_enable & ~p.bus) == outputs && (s.latch & outputs) == (high & outputs)) continue;
            if (drift.wrong++ == 0) {
                char text[160];
                std::snprintf(text, sizeof text, "port %d: outputs 0x%08X latches 0x%08X beside the bus, at bus change %llu",
                              p.port, s.output_enable & ~p.bus, s.latch & outputs,
                              static_cast<unsigned long long>(drift.changes));
                drift.first = text;
            }
        }
    };
    {
        const auto subscription = machine.on_bus.add([&](const sim::panel::BusPins&, std::uint64_t) {
            ++drift.changes;
            check();
        });
        const sim::emu::Outcome outcome = emulator->run_demo();
        ASSERT_TRUE(outcome.ok()) << outcome.message;
    }
    check();
    EXPECT_GT(drift.changes, 1'000'000u) << "the tour drives the bus";
    EXPECT_EQ(drift.wrong, 0u) << drift.first;

    // What the bus borrows it gives back: no pin of port 0 masked (the application's FIOSET,
    // FIOCLR and FIOPIN reach its pins); on the SAM7X, PIOB's ODSR writable on the data pins
    // alone (the set-up turned the others' output writes off), PIOA's output writes as the
    // application left them.
    for (const PortPins& p : ports()) {
        std::uint32_t value = 0;
        if (kBoard == sim::Board::sam7x) {
            ASSERT_EQ(mcu.read(p.base + 0xA8, 4, value), sim::mcu::Access::ok);  // OWSR
            const bool data_port = p.bus == 0x0000FFFFu;
            EXPECT_EQ(value, data_port ? p.bus : kOutputs & ~p.bus) << "port " << p.port << ": output writes enabled";
        } else {
            ASSERT_EQ(mcu.read(p.base + 0x10, 4, value), sim::mcu::Access::ok);  // FIOMASK
            EXPECT_EQ(value, 0u) << "port " << p.port << ": pins masked after the tour";
        }
    }
}

}  // namespace
