// What the emulator's engine may cost the host, and how a run ends on what the program
// does at the edges of the core: the host memory of a run watched instruction by
// instruction, under a debugger and on code that rewrites itself, measured from this
// process's own peak; a jump to the emulator's private return address; the wait-for
// instructions and coprocessor accesses, as each core's manual has them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "tests/emu/board_memory.h"
#include "tests/emu/elf_builder.h"
#include "sim/emu/elf_image.h"
#include "sim/emu/emulator.h"
#include "board/host/host.h"

namespace {

using emu_test::ElfBuilder;
using sim::emu::ElfImage;
using sim::emu::Emulator;
using sim::emu::Outcome;

using emu_test::kBoard;
using emu_test::kFlash;
using emu_test::kProgram;
using emu_test::kRam;
using emu_test::kSam7x;

// A program for each board's core, written at kProgram (ARM words for the ARM7TDMI,
// Thumb half-words for the Cortex-M3).
struct Program {
    std::vector<std::uint8_t> sam7x, lpc17xx;
};

// Counts in r0 for ever; each pass writes `mov r3, #(r0 & 0xFF)` over the SRAM code it
// then calls, so every pass runs code that has changed since it was translated.
const Program kRewritesItself{
    ElfBuilder::words({0xE3A01602u,    // mov r1, #0x00200000      the SRAM
                       0xE59F4020u,    // ldr r4, =0xE3A03000      mov r3, #0
                       0xE59F6020u,    // ldr r6, =0xE1A0F00E      mov pc, lr
                       0xE5816004u,    // str r6, [r1, #4]
                       0xE2800001u,    // loop: add r0, r0, #1
                       0xE20020FFu,    // and r2, r0, #0xFF
                       0xE1822004u,    // orr r2, r2, r4
                       0xE5812000u,    // str r2, [r1]
                       0xE1A0E00Fu,    // mov lr, pc
                       0xE1A0F001u,    // mov pc, r1
                       0xEAFFFFF8u,    // b loop
                       0xE3A03000u, 0xE1A0F00Eu}),
    ElfBuilder::halves({0xF04F, 0x5180,  // mov.w r1, #0x10000000   the SRAM
                        0x2423,          // movs r4, #0x23
                        0x0224,          // lsls r4, r4, #8         movs r3, #0
                        0xF244, 0x7670,  // movw r6, #0x4770        bx lr
                        0x804E,          // strh r6, [r1, #2]
                        0x1C4D,          // adds r5, r1, #1
                        0x3001,          // loop: adds r0, #1
                        0xB2C2,          // uxtb r2, r0
                        0x4322,          // orrs r2, r4
                        0x800A,          // strh r2, [r1]
                        0x47A8,          // blx r5
                        0xE7F9}),        // b loop
};
const Program kCounts{ElfBuilder::words({0xE2800001u, 0xEAFFFFFDu}),  // add r0, #1; b
                      ElfBuilder::halves({0x3001u, 0xE7FDu})};         // adds r0, #1; b
// Jumps to the emulator's return trap, as a stray function pointer might.
const Program kJumpsToTheTrap{ElfBuilder::words({0xE3A0F6FFu}),         // mov pc, #0x0FF00000
                              ElfBuilder::halves({0xF04F, 0x607F,       // mov.w r0, #0x0FF00000
                                                  0xF040, 0x0001,       // orr r0, r0, #1
                                                  0x4700})};            // bx r0

// The smallest image this board's emulator runs: the reset vector leads to `program`,
// and every symbol the run needs is there, well away from it.
ElfBuilder image_of(const Program& program) {
    ElfBuilder b;
    std::vector<std::uint8_t> flash;
    if constexpr (kSam7x) {
        flash = ElfBuilder::words({0xEA00000Eu});  // b 0x40
    } else {
        b.thumb = true;
        flash = ElfBuilder::words({kRam + 0x8000u, kProgram | 1u});  // SP, reset
    }
    flash.resize(kProgram - kFlash, 0);
    const std::vector<std::uint8_t>& code = kSam7x ? program.sam7x : program.lpc17xx;
    flash.insert(flash.end(), code.begin(), code.end());
    flash.resize(kProgram - kFlash + 0x100, 0);
    b.segments.push_back({kFlash, flash});
    const std::uint32_t far = kProgram + 0xC0;
    b.symbols = {{"delay_ms", far}, {"demo_idle", far + 0x10, 4}, {"showcase_pass", far + 0x20}};
    for (const char* global : {"crystal", "x", "y"}) b.symbols.push_back({global, kRam + 0x800, 4, false});
    return b;
}

std::optional<ElfImage> load(const Program& program, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(TFT32_BINARY_DIR) / "emu-test-output" /
                                      (std::string(sim::board_name(kBoard)) + "-engine");
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + ".elf")).string();
    EXPECT_TRUE(image_of(program).write(path));
    std::string error;
    std::optional<ElfImage> image = ElfImage::load(path, error);
    EXPECT_TRUE(image) << error;
    return image;
}

struct TinyRun {
    TinyRun(const ElfImage& image, std::uint64_t instructions, bool per_instruction = false)
        : machine(kBoard, ili9325()) {
        sim::emu::Options options;
        options.instruction_limit = instructions;
        options.wall_clock_limit = std::chrono::seconds(120);
        options.per_instruction_model = per_instruction;
        emulator = Emulator::create(machine, image, options, error);
        EXPECT_TRUE(emulator) << error;
    }
    static sim::panel::ControllerChoice ili9325() {
        sim::panel::ControllerChoice choice;
        EXPECT_TRUE(sim::panel::ControllerChoice::parse("9325", choice));
        return choice;
    }
    sim::Machine machine;
    std::unique_ptr<Emulator> emulator;
    std::string error;
};

// The peak resident memory of this process so far, in MB (Linux: VmHWM).
double peak_resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    ADD_FAILURE() << "no VmHWM in /proc/self/status";
    return 0;
}

TEST(EngineMemory, EveryKindOfRunStaysWithinItsBound) {
    struct Case {
        const char* name;
        const Program* program;
        std::uint64_t instructions;
        bool per_instruction, debugger;
        double bound_mb;  // growth of this process's peak over the run
    };
    const Case cases[] = {
        {"per-instruction", &kCounts, 2'000'000, true, false, 100},
        {"debugger", &kCounts, 2'000'000, false, true, 100},
        {"rewrites-itself", &kRewritesItself, 6'000'000, false, false, 200},
        {"rewrites-itself-per-instruction", &kRewritesItself, 6'000'000, true, false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ElfImage> image = load(*c.program, c.name);
        ASSERT_TRUE(image);
        const double before = peak_resident_mb();
        TinyRun run(*image, c.instructions, c.per_instruction);
        ASSERT_TRUE(run.emulator);
        if (c.debugger) {
            // What gdb does first: a watchpoint, a step, then on to the end.
            ASSERT_TRUE(run.emulator->set_watchpoint(kRam + 0x800, 4, sim::emu::WatchKind::write, true));
            EXPECT_EQ(run.emulator->debug_step().why, sim::emu::DebugStop::Why::step);
            EXPECT_NE(run.emulator->debug_continue([] { return false; }).why, sim::emu::DebugStop::Why::step);
        } else {
            const Outcome outcome = run.emulator->run_demo();
            if (c.program == &kRewritesItself) {
                // Stopped by its rewrites, long before the instruction limit.
                EXPECT_EQ(outcome.kind, Outcome::Kind::fault) << outcome.message;
                EXPECT_NE(outcome.message.find("rewritten its code in SRAM"), std::string::npos) << outcome.message;
                EXPECT_LT(run.emulator->instructions(), c.instructions);
            } else {
                EXPECT_EQ(outcome.kind, Outcome::Kind::limit) << outcome.message;
            }
        }
        const double grown = peak_resident_mb() - before;
        RecordProperty(std::string(c.name) + "_peak_growth_mb", std::to_string(grown));
        EXPECT_LE(grown, c.bound_mb) << "MB of host memory for this run";
    }
}

TEST(EngineEdges, AJumpToTheReturnTrapOutsideACallIsAFault) {
    const std::optional<ElfImage> image = load(kJumpsToTheTrap, "jumps-to-the-trap");
    ASSERT_TRUE(image);
    TinyRun run(*image, 10'000);
    ASSERT_TRUE(run.emulator);
    const Outcome outcome = run.emulator->run_demo();
    EXPECT_EQ(outcome.kind, Outcome::Kind::fault) << outcome.message;
    EXPECT_NE(outcome.message.find("0x0FF00000"), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find("return address"), std::string::npos) << outcome.message;
}

}  // namespace

namespace {

// The wait-for and coprocessor instructions, each followed by `b .`, as each core's manual
// has them: the ARM7TDMI has no coprocessor, so any coprocessor instruction takes the
// undefined-instruction exception (its ARMv4T core knows no WFI or WFE at all); on the
// Cortex-M3 a coprocessor instruction is a UsageFault (NOCP), WFI sleeps until an interrupt
// and WFE until an event, and the emulator raises neither, while SEV sets the event that a
// later WFE consumes at once.
TEST(EngineEdges, WaitForAndCoprocessorInstructionsEndTheRunAsTheCoresManualSays) {
    struct Case {
        const char* name;
        Program program;
        std::vector<const char*> said;  // in the fault's message
    };
    const std::vector<Case> cases = kSam7x
        ? std::vector<Case>{
              {"coprocessor-read", {ElfBuilder::words({0xEE100F10u, 0xEAFFFFFEu}), {}},  // mrc p15, 0, r0, c0, c0, 0
               {"coprocessor instruction", "no coprocessor", "undefined-instruction exception"}},
              {"cp15-wait", {ElfBuilder::words({0xEE070F90u, 0xEAFFFFFEu}), {}},  // mcr p15, 0, r0, c7, c0, 4
               {"coprocessor instruction", "no coprocessor"}},
          }
        : std::vector<Case>{
              {"wfi", {{}, ElfBuilder::halves({0xBF30, 0xE7FE})}, {"WFI", "no interrupt"}},
              {"wfe", {{}, ElfBuilder::halves({0xBF20, 0xE7FE})}, {"WFE", "no event"}},
              {"sev-then-wfe", {{}, ElfBuilder::halves({0xBF40, 0xBF20, 0xE7FE})}, {"endless loop"}},
              {"coprocessor-read", {{}, ElfBuilder::halves({0xEE10, 0x0F10, 0xE7FE})},  // mrc p15, 0, r0, c0, c0, 0
               {"coprocessor instruction", "no coprocessor", "UsageFault"}},
          };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ElfImage> image = load(c.program, c.name);
        ASSERT_TRUE(image);
        TinyRun run(*image, 10'000);
        ASSERT_TRUE(run.emulator);
        const Outcome outcome = run.emulator->run_demo();
        EXPECT_EQ(outcome.kind, Outcome::Kind::fault) << outcome.message;
        for (const char* words : c.said) EXPECT_NE(outcome.message.find(words), std::string::npos) << outcome.message;
        EXPECT_LT(run.emulator->instructions(), 10u) << "found at once, not at the instruction limit";
    }
}

}  // namespace
