// The board's quick way through a pin change against the whole way: register writes through
// Machine::write32 (the MCU model's inline decode, only the written port's share of the pins
// recomputed, the panel passing over changes of the data lines alone) and through the MCU
// model's own Mcu::write (the virtual register decode, the machine told of the change as a
// listener and recomputing every pin, every change handed to the panel's decoder at once)
// must give the same pin events, transactions, faults, strobes,
// drive and GRAM, on tricky sequences and on a long random one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "sim/board/machine.h"

namespace {

using sim::Board;
using sim::Machine;
using sim::panel::BusPins;
using sim::panel::ControllerChoice;

struct Write {
    std::uint32_t address, value;
};

// One board's bus registers, by what they do.
struct Bus {
    Board board;
    std::uint32_t data_set, data_clear, data_outputs, data_inputs;  // data port
    std::uint32_t control_set, control_clear, control_outputs;      // control port
    std::uint32_t cs, rs, wr, rd, rst;                              // control pins (rst 0: none)
    std::uint32_t data_mask;                                        // D0-D15 on the data port
    std::uint32_t other_data_port_pin;                              // a data-port pin off the bus
    std::uint32_t (*to_port)(std::uint16_t);
};

// The data lines' level/direction registers are set and clear registers on the SAM7X; on the
// LPC17xx direction is one register (FIODIR), written whole.
const Bus kSam7x{Board::sam7x, 0xFFFFF630u, 0xFFFFF634u, 0xFFFFF610u, 0xFFFFF614u,
                 0xFFFFF430u, 0xFFFFF434u, 0xFFFFF410u, 1u << 26, 1u << 27, 1u << 28, 1u << 29, 0,
                 0xFFFFu, 1u << 20, [](std::uint16_t v) { return std::uint32_t{v}; }};
const Bus kLpc{Board::lpc17xx, 0x2009C018u, 0x2009C01Cu, 0x2009C000u, 0x2009C000u,
               0x2009C058u, 0x2009C05Cu, 0x2009C040u, 1u << 8, 1u << 9, 1u << 10, 1u << 11, 1u << 13,
               0xFFu << 4 | 0xFFu << 15, 1u << 1,
               [](std::uint16_t v) { return (std::uint32_t{v} & 0xFFu) << 4 | (std::uint32_t{v} >> 8) << 15; }};

// What the run left, everything the quick way could get wrong.
struct Outcome {
    std::vector<std::string> events;  // pin changes as observers saw them
    std::vector<std::string> log;
    std::vector<std::string> faults;
    std::uint64_t strobes = 0;
    std::uint64_t gram_sum = 0;
    std::uint32_t external_mask = 0, external_level = 0;
    std::string counters;
};

std::string text(const BusPins& p, std::uint64_t cycle) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%llu cs%d rs%d wr%d rd%d rst%d d%04X m%04X", static_cast<unsigned long long>(cycle),
                  int{p.cs}, int{p.rs}, int{p.wr}, int{p.rd}, int{p.rst}, unsigned{p.data}, unsigned{p.mcu_drive_mask});
    return buffer;
}

Outcome run(const Bus& bus, const std::vector<Write>& writes, bool quick) {
    Machine machine(bus.board, ControllerChoice{});
    machine.panel().set_logging(true);
    if (!quick) machine.panel().set_data_changes_passed_over(false);
    Outcome out;
    auto watch = machine.on_bus.add([&](const BusPins& pins, std::uint64_t cycle) { out.events.push_back(text(pins, cycle)); });
    for (const Write& w : writes) {
        machine.clock().advance(3);
        if (quick) {
            machine.write32(w.address, w.value, false);
        } else {
            EXPECT_EQ(machine.mcu().write(w.address, 4, w.value), sim::mcu::Access::ok) << std::hex << w.address;
        }
        // The pins as the board reports them after every write, observers or not.
        out.events.push_back("now " + text(machine.bus_pins(), machine.clock().cycles()));
    }
    for (const sim::panel::LogEntry& e : machine.panel().log()) {
        out.log.push_back(std::to_string(int(e.kind)) + " " + std::to_string(e.reg) + " " + std::to_string(e.value) + " " +
                          std::to_string(e.x) + "," + std::to_string(e.y) + " @" + std::to_string(e.cycle));
    }
    for (const sim::panel::Fault& f : machine.panel().faults()) {
        out.faults.push_back(std::to_string(int(f.kind)) + " x" + std::to_string(f.count) + " @" +
                             std::to_string(f.first_cycle) + " " + f.detail);
    }
    out.strobes = machine.strobes();
    for (int y = 0; y < sim::panel::Panel::kGramHeight; ++y) {
        for (int x = 0; x < sim::panel::Panel::kGramWidth; ++x) {
            out.gram_sum = out.gram_sum * 31 + machine.panel().gram(x, y);
        }
    }
    const sim::mcu::PortState& data_port = machine.mcu().port(machine.description().wiring.data_port);
    out.external_mask = data_port.external_mask;
    out.external_level = data_port.external_level;
    const sim::panel::Counters& c = machine.panel().counters();
    out.counters = std::to_string(c.index_writes) + " " + std::to_string(c.register_writes) + " " +
                   std::to_string(c.pixel_writes) + " " + std::to_string(c.reads) + " " + std::to_string(c.pixels_changed);
    return out;
}

void expect_same_both_ways(const Bus& bus, const std::vector<Write>& writes, const char* what) {
    const Outcome quick = run(bus, writes, true), whole = run(bus, writes, false);
    EXPECT_EQ(quick.events, whole.events) << what;
    EXPECT_EQ(quick.log, whole.log) << what;
    EXPECT_EQ(quick.faults, whole.faults) << what;
    EXPECT_EQ(quick.strobes, whole.strobes) << what;
    EXPECT_EQ(quick.gram_sum, whole.gram_sum) << what;
    EXPECT_EQ(quick.external_mask, whole.external_mask) << what;
    EXPECT_EQ(quick.external_level, whole.external_level) << what;
    EXPECT_EQ(quick.counters, whole.counters) << what;
}

// Sequences built from the bus's steps.
struct Steps {
    const Bus& b;
    std::vector<Write> w;

    Steps& put(std::uint32_t address, std::uint32_t value) {
        w.push_back({address, value});
        return *this;
    }
    Steps& low(std::uint32_t pins) { return put(b.control_clear, pins); }
    Steps& high(std::uint32_t pins) { return put(b.control_set, pins); }
    Steps& data(std::uint16_t value) {  // set first, then clear: the lines pass through old | new
        put(b.data_set, b.to_port(value));
        return put(b.data_clear, b.to_port(static_cast<std::uint16_t>(~value)));
    }
    Steps& drive(bool on) {
        if (b.data_outputs == b.data_inputs) return put(b.data_outputs, on ? b.data_mask : 0);
        return put(on ? b.data_outputs : b.data_inputs, b.data_mask);
    }
    Steps& start() {  // control outputs, all high (RST too), data lines driven
        put(b.control_outputs, b.cs | b.rs | b.wr | b.rd | b.rst);
        high(b.cs | b.rs | b.wr | b.rd | b.rst);
        return drive(true);
    }
    Steps& strobe_write(bool rs, std::uint16_t value) {
        if (rs) high(b.rs); else low(b.rs);
        data(value);
        low(b.wr);
        return high(b.wr);
    }
};

TEST(BusShortcutTest, TrickySequencesGiveTheSameOutcomeBothWays) {
    for (const Bus* bus : {&kSam7x, &kLpc}) {
        SCOPED_TRACE(bus->board == Board::sam7x ? "sam7x" : "lpc17xx");
        struct Case {
            const char* what;
            Steps steps;
        };
        const Bus& b = *bus;
        std::vector<Case> cases;
        // Pixels: index R22h, then data words that change between strobes.
        {
            Steps s{b, {}};
            s.start().low(b.cs).strobe_write(false, 0x22);
            for (std::uint16_t v : {0x1234, 0x1234, 0xFFFF, 0x0000, 0xA5A5}) s.strobe_write(true, v);
            s.high(b.cs);
            cases.push_back({"pixel words", s});
        }
        // Data moving while WR is low: a fault, reported once, and the word latched at WR high.
        {
            Steps s{b, {}};
            s.start().low(b.cs).strobe_write(false, 0x22).high(b.rs).data(0x0F0F).low(b.wr).data(0xF0F0).data(0x1111).high(b.wr);
            cases.push_back({"data changed during write", s});
        }
        // Data moving with CS high around a WR pulse: a strobe without CS, nothing latched.
        {
            Steps s{b, {}};
            s.start().data(0x00FF).low(b.wr).high(b.wr).data(0xFF00).low(b.cs).strobe_write(false, 0x22).high(b.cs);
            cases.push_back({"write with CS high", s});
        }
        // A read strobe with the MCU still driving, data moving during it, then released.
        {
            Steps s{b, {}};
            s.start().low(b.cs).strobe_write(false, 0x00).high(b.rs).low(b.rd).data(0x5555).data(0xAAAA).drive(false);
            s.drive(true).high(b.rd).drive(false).low(b.rd).high(b.rd).high(b.cs);
            cases.push_back({"read against a driving MCU", s});
        }
        // Only the direction of the data lines moving while WR is high, then a write.
        {
            Steps s{b, {}};
            s.start().data(0x1357).drive(false).drive(true).drive(false).low(b.cs).low(b.rs).drive(true);
            s.low(b.wr).high(b.wr).high(b.cs);
            cases.push_back({"direction only", s});
        }
        // A data-port pin off the bus: the port changes, the bus does not.
        {
            Steps s{b, {}};
            s.start().put(b.data_set, b.other_data_port_pin).low(b.cs).low(b.wr).put(b.data_clear, b.other_data_port_pin);
            s.high(b.wr).high(b.cs);
            cases.push_back({"pin off the bus", s});
        }
        // Data moving while the controller is held in reset (where RST is wired), and WR
        // pulsed across the reset's end.
        if (b.rst != 0) {
            Steps s{b, {}};
            s.start().low(b.cs).strobe_write(false, 0x22).low(b.rst).data(0x4321).low(b.wr).data(0x8765).high(b.rst);
            s.data(0x1111).high(b.wr).strobe_write(true, 0x2222).high(b.cs);
            cases.push_back({"data during reset", s});
        }
        for (const Case& c : cases) expect_same_both_ways(b, c.steps.w, c.what);
    }
}

// A long random walk over the bus registers, data-line changes most often (where the quick
// way passes over), reaching strobes, reads, faults and pixels in every order.
TEST(BusShortcutTest, ARandomWalkGivesTheSameOutcomeBothWays) {
    for (const Bus* bus : {&kSam7x, &kLpc}) {
        SCOPED_TRACE(bus->board == Board::sam7x ? "sam7x" : "lpc17xx");
        const Bus& b = *bus;
        std::mt19937 random(20261221u);
        Steps s{b, {}};
        s.start();
        const std::uint32_t controls[] = {b.cs, b.rs, b.wr, b.rd, b.wr, b.wr, b.rst != 0 ? b.rst : b.cs};
        for (int i = 0; i < 20000; ++i) {
            const unsigned pick = random() % 16;
            const std::uint32_t pin = controls[random() % std::size(controls)];
            if (pick < 8) {
                s.data(static_cast<std::uint16_t>(random()));
            } else if (pick < 12) {
                if (random() % 2 != 0) s.high(pin); else s.low(pin);
            } else if (pick < 13) {
                s.drive(random() % 4 != 0);
            } else if (pick < 14) {
                s.put(random() % 2 != 0 ? b.data_set : b.data_clear, static_cast<std::uint32_t>(random()));
            } else {
                s.strobe_write(random() % 2 != 0, static_cast<std::uint16_t>(random() % 4 == 0 ? 0x22 : random()));
            }
        }
        const Outcome quick = run(b, s.w, true);
        EXPECT_GT(quick.strobes, 2000u) << "the walk makes strobes";
        EXPECT_FALSE(quick.faults.empty()) << "and breaks bus rules";
        expect_same_both_ways(b, s.w, "random walk");
    }
}

}  // namespace
