// The per-block model against the per-instruction one (Options::per_instruction_model):
// the same cycle at every pin change, on a routine whose peripheral stores sit at known
// offsets around failed conditions, and on the whole showcase.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/host/host.h"
#include "sim/board/boards.h"
#include "sim/emu/elf_image.h"
#include "sim/emu/emulator.h"

namespace {

using sim::emu::Emulator;

constexpr sim::Board kBoard = host_board();

const sim::emu::ElfImage& image() {
    static const std::optional<sim::emu::ElfImage> loaded = [] {
        std::string error;
        std::optional<sim::emu::ElfImage> i = sim::emu::ElfImage::load(TFT32_EMU_IMAGE, error);
        if (!i) ADD_FAILURE() << error << " (build the images first: make images)";
        return i;
    }();
    if (!loaded) throw std::runtime_error("no firmware image");
    return *loaded;
}

// Every pin change: its cycle, and a running digest of cycles and levels kept per run of
// 4096 changes, with the emulator's PC at each run's first change, to name where two
// runs part.
struct PinRecord {
    struct Stretch {
        std::uint64_t digest = 0, first_cycle = 0;
        std::uint32_t first_pc = 0;
    };
    static constexpr std::size_t kStretch = 4096;
    std::vector<std::uint64_t> cycles;  // kept while `keep_cycles`
    std::vector<Stretch> stretches;
    std::uint64_t changes = 0;
    bool keep_cycles = false;

    void add(const sim::panel::BusPins& p, std::uint64_t cycle, std::uint32_t pc) {
        if (keep_cycles) cycles.push_back(cycle);
        if (changes++ % kStretch == 0) stretches.push_back({0, cycle, pc});
        const std::uint64_t levels = std::uint64_t{p.cs} | std::uint64_t{p.rs} << 1 | std::uint64_t{p.wr} << 2 |
                                     std::uint64_t{p.rd} << 3 | std::uint64_t{p.rst} << 4 |
                                     std::uint64_t{p.data} << 8 | std::uint64_t{p.mcu_drive_mask} << 24;
        std::uint64_t& d = stretches.back().digest;
        d = (d ^ cycle) * 0x100000001B3ull;
        d = (d ^ levels) * 0x100000001B3ull;
    }
};

struct EmulatedRun {
    explicit EmulatedRun(bool per_instruction) : machine(kBoard, controller()) {
        sim::emu::Options options;
        options.per_instruction_model = per_instruction;
        options.instruction_limit = 400'000'000;
        options.wall_clock_limit = std::chrono::seconds(900);
        std::string error;
        emulator = Emulator::create(machine, image(), options, error);
        EXPECT_TRUE(emulator) << error;
        if (emulator)
            subscription = machine.on_bus.add(
                [this](const sim::panel::BusPins& p, std::uint64_t cycle) { pins.add(p, cycle, emulator->pc()); });
    }
    static sim::panel::ControllerChoice controller() {
        sim::panel::ControllerChoice choice;
        EXPECT_TRUE(sim::panel::ControllerChoice::parse("9325", choice));
        return choice;
    }
    sim::Machine machine;
    std::unique_ptr<Emulator> emulator;
    PinRecord pins;
    sim::Observers<const sim::panel::BusPins&, std::uint64_t>::Subscription subscription;
};

void expect_same_pins(const PinRecord& block, const PinRecord& reference) {
    ASSERT_EQ(block.changes, reference.changes);
    for (std::size_t i = 0; i < reference.stretches.size(); ++i) {
        const PinRecord::Stretch& b = block.stretches[i];
        const PinRecord::Stretch& r = reference.stretches[i];
        ASSERT_EQ(b.digest, r.digest) << "pin changes " << i * PinRecord::kStretch << " on differ: from cycle "
                                      << b.first_cycle << " (PC 0x" << std::hex << b.first_pc << ") against "
                                      << std::dec << r.first_cycle << " (PC 0x" << std::hex << r.first_pc << ")";
    }
}

// Two Thumb half-words as one little-endian word.
constexpr std::uint32_t thumb(std::uint16_t first, std::uint16_t second) { return first | std::uint32_t{second} << 16; }

// WR low and high through the set and clear registers, with a failed conditional store in
// between: code in SRAM, called after the start-up. `gaps`: the cycles from each pin
// change to the next, from the core's manual (cycle_model.h).
struct Toggles {
    std::vector<std::uint32_t> code;
    std::uint32_t set_register, mask;
    std::vector<std::uint64_t> gaps;
};

Toggles wr_toggles() {
    const sim::BusWiring& w = sim::describe(kBoard).wiring;
    const std::uint32_t mask = 1u << w.wr;
    if constexpr (kBoard == sim::Board::sam7x) {
        // PIOA SODR (CODR at +4). A store to the PIO: 1 fetch + 1 data + 1 on the
        // peripheral bus; a failed condition: 1 fetch.
        const std::uint32_t sodr = 0xFFFFF400u + 0x30u;
        return {{
                    0xE5801004u,  // str   r1, [r0, #4]   WR low              0
                    0xE3A02000u,  // mov   r2, #0                              3
                    0xE5801000u,  // str   r1, [r0]       WR high             4
                    0xE3520000u,  // cmp   r2, #0                              7
                    0x15801004u,  // strne r1, [r0, #4]   fails                8
                    0x05801004u,  // streq r1, [r0, #4]   WR low              9
                    0xE5801000u,  // str   r1, [r0]       WR high            12
                    0xE12FFF1Eu,  // bx    lr
                },
                sodr,
                mask,
                {4, 5, 3}};
    } else {
        // Port 2 FIOSET (FIOCLR at +4). STR with an immediate offset: 1; an instruction of
        // an IT block counts as run whatever its condition.
        const std::uint32_t fioset = 0x2009C000u + 0x20u * static_cast<std::uint32_t>(w.control_port) + 0x18u;
        return {{
                    thumb(0x6041, 0x2200),  // str r1, [r0, #4] (WR low, 0); movs r2, #0 (1)
                    thumb(0x6001, 0x2A00),  // str r1, [r0] (WR high, 2); cmp r2, #0 (3)
                    thumb(0xBF14, 0x6041),  // ite ne (4); strne r1, [r0, #4] (fails, 5)
                    thumb(0x6041, 0x6001),  // streq r1, [r0, #4] (WR low, 6); str r1, [r0] (WR high, 7)
                    thumb(0x4770, 0xBF00),  // bx lr; nop
                },
                fioset,
                mask,
                {2, 4, 1}};
    }
}

std::vector<std::uint64_t> toggle_gaps(bool per_instruction) {
    EmulatedRun run(per_instruction);
    if (!run.emulator) return {};
    // The bus brought up: WR idles high.
    EXPECT_TRUE(run.emulator->run_to("main").ok());
    if (kBoard == sim::Board::lpc17xx) {
        EXPECT_TRUE(run.emulator->call("Delay_init", {}).ok());
    }
    const sim::emu::Outcome init = run.emulator->call("LCD_Init", {});
    EXPECT_TRUE(init.ok()) << init.message;
    const std::optional<std::uint32_t> bss_end = image().address_of("__bss_end__");
    EXPECT_TRUE(bss_end);
    const std::uint32_t at = (bss_end.value_or(0) + 0x3FFu) & ~0xFFu;
    const Toggles t = wr_toggles();
    for (std::size_t i = 0; i < t.code.size(); ++i)
        EXPECT_TRUE(run.emulator->write_u32(at + 4 * static_cast<std::uint32_t>(i), t.code[i]));
    run.pins.keep_cycles = true;
    const sim::emu::Outcome called = run.emulator->call_at(at, {t.set_register, t.mask});
    EXPECT_TRUE(called.ok()) << called.message;
    std::vector<std::uint64_t> gaps;
    for (std::size_t i = 1; i < run.pins.cycles.size(); ++i) gaps.push_back(run.pins.cycles[i] - run.pins.cycles[i - 1]);
    if (!per_instruction) {
        EXPECT_EQ(run.emulator->statistics().unplaced_accesses, 0u);
    }
    return gaps;
}

TEST(BlockModel, PlacesEachPeripheralStoreAtItsInstruction) {
    const std::vector<std::uint64_t> expected = wr_toggles().gaps;
    EXPECT_EQ(toggle_gaps(true), expected) << "the per-instruction model";
    EXPECT_EQ(toggle_gaps(false), expected) << "the per-block model";
}

TEST(BlockModel, TheShowcaseRunsAsUnderThePerInstructionModel) {
    EmulatedRun reference(true), block(false);
    ASSERT_TRUE(reference.emulator && block.emulator);
    const sim::emu::Outcome r = reference.emulator->run_demo();
    const sim::emu::Outcome b = block.emulator->run_demo();
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_TRUE(b.ok()) << b.message;
    EXPECT_EQ(b.message, r.message);
    EXPECT_EQ(block.emulator->instructions(), reference.emulator->instructions());
    EXPECT_EQ(block.emulator->cycles(), reference.emulator->cycles());
    expect_same_pins(block.pins, reference.pins);
    EXPECT_EQ(block.emulator->bus_timing().violations().size(), reference.emulator->bus_timing().violations().size());
    EXPECT_EQ(block.emulator->bus_timing().read_drive().longest_ps, reference.emulator->bus_timing().read_drive().longest_ps);
    EXPECT_EQ(block.emulator->bus_timing().read_drive().strobes, reference.emulator->bus_timing().read_drive().strobes);
    const sim::emu::RunStatistics s = block.emulator->statistics();
    EXPECT_EQ(s.unplaced_accesses, 0u);
    // The same translated blocks entered under both models: a block the per-block model
    // stops before, to watch it, counts once, when it runs.
    EXPECT_EQ(s.blocks_run, reference.emulator->statistics().blocks_run);
    EXPECT_GT(s.blocks_run, s.blocks_decoded);
    // Most blocks run unwatched: that is where the speed comes from.
    EXPECT_LT(s.blocks_watched * 4, s.blocks_decoded) << s.blocks_watched << " of " << s.blocks_decoded << " watched";
}

}  // namespace
