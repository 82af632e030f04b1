// The cycle model's run-time part on the real image's machine: tiny routines placed in SRAM
// (one also in the flash) and called after the start-up, each costing what its core's
// manual gives for the memory it is fetched from and the memory its data access reaches
// (and, on the LPC17xx, for the flash lines its accelerator holds).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/host/host.h"
#include "sim/emu/elf_image.h"
#include "sim/emu/emulator.h"

namespace {

using sim::emu::Emulator;

constexpr sim::Board kBoard = host_board();

struct Routine {
    const char* what;
    std::vector<std::uint32_t> code;  // ARM words, or pairs of Thumb half-words
    std::uint32_t r0, r1;
    std::uint64_t cycles;
};

class EmulatedCycles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        image_ = sim::emu::ElfImage::load(TFT32_EMU_IMAGE, error);
        ASSERT_TRUE(image_) << error << " (build the images first: make images)";
        sim::panel::ControllerChoice choice;
        ASSERT_TRUE(sim::panel::ControllerChoice::parse("9325", choice));
        machine_ = std::make_unique<sim::Machine>(kBoard, choice);
        emulator_ = Emulator::create(*machine_, *image_, sim::emu::Options{}, error);
        ASSERT_TRUE(emulator_) << error;
        const sim::emu::Outcome outcome = emulator_->run_to("main");
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        const std::optional<std::uint32_t> bss_end = image_->address_of("__bss_end__");
        ASSERT_TRUE(bss_end);
        next_ = (*bss_end + 0x3FFu) & ~0xFFu;  // free SRAM above the image's data
    }

    // Places `code` in SRAM (or at `at`), calls it and returns the cycles it took.
    std::uint64_t run(const Routine& r, std::uint32_t at = 0) {
        if (at == 0) {
            at = next_;
            next_ += 0x40;
        }
        for (std::size_t i = 0; i < r.code.size(); ++i)
            EXPECT_TRUE(emulator_->write_u32(at + 4 * static_cast<std::uint32_t>(i), r.code[i]));
        const std::uint64_t before = emulator_->cycles();
        const sim::emu::Outcome outcome = emulator_->call_at(at, {r.r0, r.r1});
        EXPECT_TRUE(outcome.ok()) << outcome.message;
        return emulator_->cycles() - before;
    }

    std::uint32_t scratch_word() const { return next_ + 0x800; }

    std::optional<sim::emu::ElfImage> image_;
    std::unique_ptr<sim::Machine> machine_;
    std::unique_ptr<Emulator> emulator_;
    std::uint32_t next_ = 0;
};

// Two Thumb half-words as one little-endian word.
constexpr std::uint32_t thumb(std::uint16_t first, std::uint16_t second) { return first | std::uint32_t{second} << 16; }

TEST_F(EmulatedCycles, EachDataAccessCostsWhatItsRegionCosts) {
    if constexpr (kBoard == sim::Board::sam7x) {
        // Code in SRAM: one cycle a fetch; bx lr 2S+1N = 3. The start-up set one wait state.
        constexpr std::uint32_t str = 0xE5801000u, ldr = 0xE5901000u, bx_lr = 0xE12FFF1Eu;
        constexpr std::uint32_t cmp = 0xE1500000u, strne = 0x15801000u, streq = 0x05801000u;
        constexpr std::uint32_t kPiobPuer = 0xFFFFF664u, kPioaPsr = 0xFFFFF408u;
        const Routine routines[] = {
            {"str to SRAM: 2N", {str, bx_lr}, scratch_word(), 0, 2 + 3},
            {"str to the PIO: the data cycle on the peripheral bus", {str, bx_lr}, kPiobPuer, 0, 3 + 3},
            {"ldr from SRAM: 1S+1N+1I", {ldr, bx_lr}, scratch_word(), 0, 3 + 3},
            {"ldr from the PIO", {ldr, bx_lr}, kPioaPsr, 0, 4 + 3},
            {"ldr from the flash: one wait state", {ldr, bx_lr}, 0x00100000u, 0, 4 + 3},
            {"ldr from the flash's mirror at 0", {ldr, bx_lr}, 0x00000000u, 0, 4 + 3},
            {"strne that fails: one fetch", {cmp, strne, bx_lr}, scratch_word(), 0, 1 + 1 + 3},
            {"streq that holds", {cmp, streq, bx_lr}, scratch_word(), 0, 1 + 2 + 3},
            {"strne to the PIO that fails: no peripheral cycle", {cmp, strne, bx_lr}, kPiobPuer, 0, 1 + 1 + 3},
        };
        for (const Routine& r : routines) {
            SCOPED_TRACE(r.what);
            EXPECT_EQ(run(r), r.cycles);
        }
    } else {
        // Thumb in SRAM: str r1, [r0]; ldr r1, [r0]; bx lr; cbz r0, +2.
        constexpr std::uint16_t str = 0x6001, ldr = 0x6801, bx_lr = 0x4770, cbz = 0xB100;
        constexpr std::uint32_t kFio2Set = 0x2009C058u;
        const Routine routines[] = {
            {"str to SRAM: one cycle", {thumb(str, bx_lr)}, scratch_word(), 0, 1 + 3},
            {"str to the GPIO on the AHB: one cycle", {thumb(str, bx_lr)}, kFio2Set, 0, 1 + 3},
            {"ldr from SRAM", {thumb(ldr, bx_lr)}, scratch_word(), 0, 2 + 3},
            {"cbz not taken: one cycle", {thumb(cbz, bx_lr), thumb(bx_lr, bx_lr)}, 1, 0, 1 + 3},
            {"cbz taken: 1+P", {thumb(cbz, bx_lr), thumb(bx_lr, bx_lr)}, 0, 0, 3 + 3},
        };
        for (const Routine& r : routines) {
            SCOPED_TRACE(r.what);
            EXPECT_EQ(run(r), r.cycles);
        }
        // A flash line the accelerator does not hold stalls the read for the flash access
        // (FLASHTIM + 1 = 5 cycles at 100 MHz, of which the load counts one); held, it does not.
        const Routine flash_read{"ldr from the flash", {thumb(ldr, bx_lr)}, 0x0007FF00u, 0, 0};
        EXPECT_EQ(run(flash_read), 2u + 4u + 3u) << "a line not buffered";
        EXPECT_EQ(run(flash_read), 2u + 3u) << "the line just read";
    }
}

// The same ARM routine fetched from SRAM and from the SAM7X flash: SRAM answers a fetch in
// one cycle, the flash in 1 + FWS (two, with the start-up's one wait state). Four data
// operations (1S each) and bx lr (2S+1N). (The LPC17xx's flash timing is its accelerator's.)
#if defined(family_AT91SAM7X)
TEST_F(EmulatedCycles, AFetchFromSramCostsOneCycleAndFromFlashOnePlusItsWaitState) {
    constexpr std::uint32_t nop = 0xE1A00000u, bx_lr = 0xE12FFF1Eu;
    const Routine routine{"four nops and bx lr", {nop, nop, nop, nop, bx_lr}, 0, 0, 4 + 3};
    std::uint32_t stored_end = 0;
    for (const sim::emu::Section& s : image_->sections())
        if (s.loaded()) stored_end = std::max(stored_end, s.load_address + static_cast<std::uint32_t>(s.bytes.size()));
    EXPECT_EQ(run(routine), routine.cycles) << "in SRAM";
    EXPECT_EQ(run(routine, (stored_end + 0x3FFu) & ~0xFFu), 2 * routine.cycles) << "in the flash, past the image";
}
#endif

}  // namespace
