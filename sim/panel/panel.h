// The simulated TFT panel: an 8080 bus decoder in front of a controller model and its GRAM.
//
// The panel sees only pin levels. It latches data on the rising edge of WR while CS is low,
// RS selecting index or data; it drives the data lines while CS and RD are low; RST low
// holds it in reset. Everything it saw is counted, optionally logged, and every electrical
// fault it can detect is reported.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/clock/clock.h"

namespace sim::panel {

// Which chip sits on the bus.
enum class ControllerKind {
    ili932x,      // answers 0x9325, 0x9328, 0x9320 or 0x9300
    ssd128x,      // answers 0x8989 or 0x8999
    command_set,  // a command-set controller: ILI9341 (0x9341) or ST7789V (0x7789)
    answer_only,  // only answers its code: 0x9919 keeps the SSD128x address map, any other
                  // code the ILI932x map; nothing else is programmed
    none,         // no panel fitted: nothing drives the data lines
};

struct ControllerChoice {
    ControllerKind kind = ControllerKind::ili932x;
    std::uint16_t code = 0x9325;

    // Parses "9325", "0x9325", "8989", "9341", "7789", "9919", "none", ...; any other four-digit hex code is
    // an answer_only controller with that code. Returns false for anything else.
    static bool parse(const std::string& text, ControllerChoice& out);
    std::string name() const;  // "ILI9325", "SSD1289 (0x8989)", "ST7789V", "no panel", ...
};

// Levels of the bus pins as the MCU side presents them.
struct BusPins {
    bool cs = true, rs = true, wr = true, rd = true, rst = true;
    std::uint16_t data = 0;              // level of D0-D15 as driven by the MCU
    std::uint16_t mcu_drive_mask = 0;    // which data lines the MCU drives

    // The same levels in one word, as the board wiring hands them over on every change:
    // CS, RS, WR, RD and RST in bits 0-4, the data in bits 8-23, the drive mask in 24-39.
    using Packed = std::uint64_t;
    static constexpr Packed kCs = 1u << 0, kRs = 1u << 1, kWr = 1u << 2, kRd = 1u << 3, kRst = 1u << 4;
    static constexpr unsigned kDataShift = 8, kDriveShift = 24;
    static constexpr Packed pack(bool cs, bool rs, bool wr, bool rd, bool rst, std::uint16_t data,
                                 std::uint16_t mcu_drive_mask) {
        return Packed{cs} | Packed{rs} << 1 | Packed{wr} << 2 | Packed{rd} << 3 | Packed{rst} << 4 |
               Packed{data} << kDataShift | Packed{mcu_drive_mask} << kDriveShift;
    }
    constexpr Packed packed() const { return pack(cs, rs, wr, rd, rst, data, mcu_drive_mask); }
    static constexpr BusPins unpack(Packed p) {
        BusPins pins;
        pins.cs = (p & kCs) != 0;
        pins.rs = (p & kRs) != 0;
        pins.wr = (p & kWr) != 0;
        pins.rd = (p & kRd) != 0;
        pins.rst = (p & kRst) != 0;
        pins.data = static_cast<std::uint16_t>(p >> kDataShift);
        pins.mcu_drive_mask = static_cast<std::uint16_t>(p >> kDriveShift);
        return pins;
    }
};

// One transaction the controller accepted or answered.
struct LogEntry {
    enum class Kind : std::uint8_t {
        index_write,     // RS low strobe: value = index
        register_write,  // RS high strobe to a register other than GRAM: reg, value
        pixel_write,     // RS high strobe to GRAM (R22h): value, at GRAM (x, y) before advance
        register_read,   // read strobe: reg, value returned (for R22h: x, y of the read)
        reset,           // RST went low
    };
    Kind kind;
    std::uint16_t reg = 0;
    std::uint16_t value = 0;
    std::uint16_t x = 0, y = 0;
    std::uint64_t cycle = 0;  // virtual clock at the strobe
};

// Running totals; always kept, whatever the log does.
struct Counters {
    std::uint64_t index_writes = 0;
    std::uint64_t register_writes = 0;  // data strobes to registers other than R22h
    std::uint64_t pixel_writes = 0;     // data strobes to R22h
    std::uint64_t reads = 0;
    std::uint64_t pixels_changed = 0;   // pixel writes that changed the cell's value
};

struct Fault {
    enum class Kind : std::uint8_t {
        contention,          // MCU and controller driving the data lines at once
        strobe_without_cs,   // WR or RD pulse while CS is high
        data_changed_during_write,  // data lines changed while WR was low
        address_outside_window,     // model diagnostic: address counter left the window
        window_outside_gram,        // model diagnostic: window registers beyond the GRAM
        unknown_command,            // a command the command-set controller does not have
        parameter_count,            // a command with more or fewer parameters than it takes
        command_too_soon,           // within the controller's wait after a reset or Sleep Out
        pixel_format,               // a memory write in a pixel format the bus does not carry
    };
    Kind kind;
    std::uint64_t count = 0;
    std::uint64_t first_cycle = 0;
    std::string detail;  // first occurrence, in words

    // "contention", "address outside the window", ...
    static const char* name(Kind kind);
    // A bus fault (contention, a strobe without CS, data moving under WR): electrical trouble
    // on a real board. The other kinds are the controller model's diagnostics of what the
    // traffic asked of it.
    static bool electrical(Kind kind);
};

// One line a fault for a run's summary and its notes: "panel: address outside the window (a
// model diagnostic), 3 times, first: pixel write at ...", or "panel: no faults" for none.
std::vector<std::string> describe_faults(const std::vector<Fault>& faults);

class Panel {
public:
    static constexpr int kGramWidth = 240;   // horizontal address X
    static constexpr int kGramHeight = 320;  // vertical address Y

    Panel(ControllerChoice controller, const Clock& clock);

    // Back to the state the constructor leaves, on the same clock: power-on registers, index,
    // address counter and bus decoder, every GRAM cell 0x0000, counters, log and faults empty,
    // logging off. Unlike RST low, which keeps the GRAM. In place, the GRAM's storage kept, so
    // a caller that needs a fresh panel per run (the fuzz harness) saves the allocations.
    void reset_to_power_on() { reset_to_power_on(controller()); }
    // The same with `controller` on the bus from now on.
    void reset_to_power_on(ControllerChoice controller);

    // Called by the board wiring whenever any bus pin may have changed; returns what the
    // controller drives on the data lines from then on (drive_mask(), drive_value()).
    struct Drive {
        std::uint16_t mask, value;
    };
    //
    // Most changes are of the data lines alone, with WR high and no read strobe under way
    // (the MCU setting up the next word): the decoder takes nothing from those but their
    // levels, so they are passed over here, inline, and handed to it with the next change
    // that reaches it.
    Drive update(const BusPins& pins) { return update(pins.packed()); }
    Drive update(BusPins::Packed pins) {
        constexpr BusPins::Packed kControl = BusPins::kCs | BusPins::kRs | BusPins::kWr | BusPins::kRd | BusPins::kRst;
        if (passing_over_data_ && ((pins ^ seen_) & kControl) == 0) {
            seen_ = pins;
            return {0, 0};
        }
        return update_decoder(pins);
    }
    // Off: every change goes to the decoder at once (tests that compare the two ways). Kept
    // across resets.
    void set_data_changes_passed_over(bool on);

    // Data lines the controller drives right now (mask of lines, their levels).
    std::uint16_t drive_mask() const;
    std::uint16_t drive_value() const;

    // GRAM cell at horizontal address x (0-239), vertical address y (0-319).
    std::uint16_t gram(int x, int y) const;
    void set_gram(int x, int y, std::uint16_t value);  // for test set-up only
    // The landscape screen a user sees: (x 0-319, y 0-239) shows GRAM (239 - y, x).
    std::uint16_t screen(int x, int y) const { return gram(239 - y, x); }
    // What the glass shows there: the screen while the display is on (with red and blue
    // exchanged where the controller's colour order differs from the module's filters); the
    // module's blank colour while it is off, in reset, asleep or never programmed.
    std::uint16_t glass(int x, int y) const;
    // The blank colour of the fitted module, and in words why the glass shows it now (empty
    // while the display is on).
    std::uint16_t blank_color() const;
    std::string blank_reason() const;

    std::uint16_t register_value(std::uint8_t reg) const;
    // A register-indexed controller's register as a write would set it, for test set-up only
    // (R07h 0x0133 switches the display on). Nothing on other controllers.
    void set_register(std::uint8_t reg, std::uint16_t value);
    bool display_on() const;
    // A command-set controller's memory access control (MADCTL); 0 on the others.
    std::uint8_t memory_access_control() const;
    bool in_reset() const;
    const ControllerChoice& controller() const;
    // Address counter (x, y) of the controller.
    std::uint16_t address_x() const;
    std::uint16_t address_y() const;

    const Counters& counters() const;
    // Logging of every transaction, pixel writes included: off by default (a demo run makes
    // millions of strobes). Tests switch it on.
    void set_logging(bool on);
    const std::vector<LogEntry>& log() const;
    void clear_log();

    const std::vector<Fault>& faults() const;

    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

private:
    Drive update_decoder(BusPins::Packed pins);
    void note_decoder_state();

    struct State;
    std::unique_ptr<State> state_;  // the controller model, kept out of the header
    BusPins::Packed seen_ = BusPins{}.packed();  // the levels handed over last
    bool pass_over_data_ = true;                 // set_data_changes_passed_over
    bool passing_over_data_ = false;             // the decoder takes nothing from data changes now
};

}  // namespace sim::panel
