// Fuzzes the simulated hardware with whatever may arrive: random register accesses of either
// MCU model through the board wiring into the panel, and random pin-level sequences straight
// into a panel of any controller kind.
//
// The models must never crash, hang or touch memory outside their state, and they keep their
// own rules: the controller drives all data lines or none, a panel without a controller
// accepts and answers nothing, each strobe completes at most one transaction, counters only
// grow, nothing moves while RST is low, and the address counter stays within its register
// widths.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sim/board/machine.h"
#include "tests/fuzz/support/panel_rules.h"
#include "tests/fuzz/support/report.h"

namespace {

using sim::panel::BusPins;
using sim::panel::ControllerChoice;
using sim::panel::ControllerKind;
using sim::panel::Panel;

constexpr int kStepsPerInput = 512;

ControllerChoice any_controller(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: return {ControllerKind::ili932x, data.PickValueInArray<std::uint16_t>({0x9325, 0x9328, 0x9320, 0x9300})};
        case 1: return {ControllerKind::ssd128x, data.PickValueInArray<std::uint16_t>({0x8989, 0x8999})};
        case 2: return {ControllerKind::answer_only, data.ConsumeIntegral<std::uint16_t>()};
        default: return {ControllerKind::none, 0xFFFF};
    }
}

BusPins any_pins(FuzzedDataProvider& data) {
    const auto levels = data.ConsumeIntegral<std::uint8_t>();
    BusPins pins;
    pins.cs = levels & 1;
    pins.rs = levels & 2;
    pins.wr = levels & 4;
    pins.rd = levels & 8;
    pins.rst = (levels & 0x30) != 0x30;  // reset one step in four
    pins.mcu_drive_mask = data.ConsumeBool() ? 0xFFFF : data.ConsumeIntegral<std::uint16_t>();
    pins.data = static_cast<std::uint16_t>(data.ConsumeIntegral<std::uint16_t>() & pins.mcu_drive_mask);
    return pins;
}

// Pin levels straight into a panel. One panel serves every input, reset to its power-on
// state (building a fresh GRAM per input would cost most of the run).
void pins_into_panel(FuzzedDataProvider& data) {
    static sim::Clock clock(48'000'000);
    static Panel panel(ControllerChoice{}, clock);
    clock = sim::Clock(48'000'000);
    panel.reset_to_power_on(any_controller(data));
    fuzz::Seen seen;
    fuzz::check_panel(panel, seen, BusPins{});
    for (int step = 0; step < kStepsPerInput && data.remaining_bytes() > 0; ++step) {
        switch (data.ConsumeIntegralInRange<int>(0, 7)) {
            case 0: panel.set_logging(data.ConsumeBool()); break;
            case 1: panel.clear_log(); seen.log_size = 0; break;
            case 2: {
                const int x = data.ConsumeIntegral<int>(), y = data.ConsumeIntegral<int>();
                const std::uint16_t value = data.ConsumeIntegral<std::uint16_t>();
                panel.set_gram(x, y, value);
                const bool inside = x >= 0 && x < Panel::kGramWidth && y >= 0 && y < Panel::kGramHeight;
                FUZZ_CHECK(panel.gram(x, y) == (inside ? value : 0), "a GRAM cell does not read what was set");
                break;
            }
            case 3: (void)panel.register_value(data.ConsumeIntegral<std::uint8_t>()); break;
            default: {
                clock.advance(data.ConsumeIntegralInRange<std::uint32_t>(0, 64));
                const BusPins pins = any_pins(data);
                panel.update(pins);
                fuzz::check_panel(panel, seen, pins);
                break;
            }
        }
    }
}

// Register accesses into an MCU model, with the board wiring carrying the pins to the panel.
// One machine per board serves every input, reset to its power-on state.
void registers_into_machine(FuzzedDataProvider& data) {
    static sim::Machine sam7x(sim::Board::sam7x, ControllerChoice{});
    static sim::Machine lpc17xx(sim::Board::lpc17xx, ControllerChoice{});
    sim::Machine& machine = data.ConsumeBool() ? sam7x : lpc17xx;
    machine.reset_to_power_on(any_controller(data));
    sim::mcu::Mcu& mcu = machine.mcu();
    fuzz::Seen seen;
    const auto checking =
        machine.on_bus.add([&](const BusPins& pins, std::uint64_t) { fuzz::check_panel(machine.panel(), seen, pins); });
    if (data.ConsumeBool()) machine.panel().set_logging(true);

    for (int step = 0; step < kStepsPerInput && data.remaining_bytes() > 0; ++step) {
        const int what = data.ConsumeIntegralInRange<int>(0, 7);
        if (what == 0) {
            switch (data.ConsumeIntegralInRange<int>(0, 2)) {
                case 0: machine.nop(); break;
                case 1: machine.busy_pass(); break;
                default: machine.pause(data.ConsumeIntegral<std::uint64_t>()); break;
            }
            continue;
        }
        // An address inside one of the model's blocks, or anywhere at all.
        std::uint32_t address;
        if (data.ConsumeIntegralInRange<int>(0, 7) == 0) {
            address = data.ConsumeIntegral<std::uint32_t>();
        } else {
            const auto region = mcu.region(data.ConsumeIntegralInRange<int>(0, mcu.region_count() - 1));
            address = region.base + data.ConsumeIntegralInRange<std::uint32_t>(0, region.size - 1);
        }
        const unsigned size = data.PickValueInArray<unsigned>({1u, 2u, 4u, 4u});
        const std::uint64_t cycles_before = machine.clock().cycles();
        if (what <= 4) {
            (void)machine.write(address, size, data.ConsumeIntegral<std::uint32_t>());
        } else {
            std::uint32_t value = 0;
            (void)machine.read(address, size, value);
        }
        FUZZ_CHECK(machine.clock().cycles() >= cycles_before, "the virtual clock went back");
        const BusPins& pins = machine.bus_pins();
        FUZZ_CHECK((pins.data & ~pins.mcu_drive_mask) == 0, "the wiring shows a level on a line the MCU does not drive");
        (void)mcu.core_clock_hz();
        (void)machine.clock().nanoseconds();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    if (data.ConsumeBool()) {
        pins_into_panel(data);
    } else {
        registers_into_machine(data);
    }
    return 0;
}
