#include "tests/fuzz/support/fuzz_board.h"

#include <array>

namespace fuzz {

using sim::panel::ControllerChoice;
using sim::panel::ControllerKind;
using sim::panel::Fault;

ControllerChoice controller_choice(int index) {
    static constexpr std::array<ControllerChoice, kControllerCount> kChoices{{
        {ControllerKind::ili932x, 0x9325},
        {ControllerKind::ili932x, 0x9328},
        {ControllerKind::ili932x, 0x9320},
        {ControllerKind::ili932x, 0x9300},
        {ControllerKind::ssd128x, 0x8989},
        {ControllerKind::ssd128x, 0x8999},
        {ControllerKind::answer_only, 0x9919},
        {ControllerKind::answer_only, 0x0000},
        {ControllerKind::none, 0xFFFF},
    }};
    const int wrapped = ((index % kControllerCount) + kControllerCount) % kControllerCount;
    return kChoices[static_cast<std::size_t>(wrapped)];
}

// ---- boards ----

namespace {

std::array<std::unique_ptr<Board>, kControllerCount> g_boards;
int g_current_index = -1;

// The firmware's globals as the image loads them.
void reset_firmware_globals() {
    POINT_COLOR = 0x0000;
    BACK_COLOR = 0xFFFF;
    TextColor = 0x0000;
    BackColor = 0xFFFF;
    x_text = 0;
    y_text = 0;
    x_font = 0;
    y_font = 0;
    x_base = 0;
    font_color = 0;
    effect = 0;
    italic = 0;
    highlight = 0;
    highlight_color = 0;
    fa_num = 0;
}

}  // namespace

Board::Board(ControllerChoice choice)
    : choice_(choice), machine_(std::make_unique<sim::Machine>(host_board(), choice)) {
    current_ = std::make_unique<sim::CurrentMachine>(*machine_);
    budget_.watch(*machine_);
    host_platform_startup();
#if defined(family_lpc17xx)
    Delay_init();
#endif
    LCD_Init();
    device_code_ = DeviceCode;
    programmed_ = machine_->panel().display_on();
}

Board::~Board() = default;

Board& Board::prepare(int index) {
    const int wrapped = ((index % kControllerCount) + kControllerCount) % kControllerCount;
    std::unique_ptr<Board>& slot = g_boards[static_cast<std::size_t>(wrapped)];
    // Only one machine may be current: the previous board's installation goes first.
    if (g_current_index >= 0 && g_current_index != wrapped && g_boards[static_cast<std::size_t>(g_current_index)]) {
        g_boards[static_cast<std::size_t>(g_current_index)]->current_.reset();
    }
    g_current_index = wrapped;
    if (!slot) {
        slot = std::make_unique<Board>(controller_choice(wrapped));
    } else if (!slot->current_) {
        slot->current_ = std::make_unique<sim::CurrentMachine>(*slot->machine_);
    }
    Board& board = *slot;
    DeviceCode = board.device_code_;
    reset_firmware_globals();
    LCD_WindowMax();
    window::horizontal_first();
    return board;
}

void Board::recover_bus() {
    LCD_WR(1);
    LCD_RD(1);
    LCD_CS(1);
    LCD_WindowMax();
    window::horizontal_first();
}

void Board::check_bus_after(const char* what) {
    const sim::panel::BusPins& pins = machine_->bus_pins();
    FUZZ_CHECK(pins.cs && pins.wr && pins.rd, "%s left the bus busy: CS %d, WR %d, RD %d", what, int{pins.cs},
               int{pins.wr}, int{pins.rd});
    for (const Fault& fault : panel().faults()) {
        const bool electrical = fault.kind == Fault::Kind::contention || fault.kind == Fault::Kind::strobe_without_cs ||
                                fault.kind == Fault::Kind::data_changed_during_write;
        FUZZ_CHECK(!electrical, "%s broke a bus rule: %s", what, fault.detail.c_str());
    }
}

}  // namespace fuzz
