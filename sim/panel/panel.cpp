// The simulated panel: the bus decoder (bus_decoder.h) in front of the controller, whose
// registers (register_file.h), address counter (address_counter.h) and GRAM are put
// together here, and the log of what it saw (transaction_log.h).
//
// Model's choices (the controllers' datasheets leave them open, or we simplify):
// - Power-on GRAM content is 0x0000 in every cell. RST low puts the registers, the index
//   and the address counter back to their defaults and keeps the GRAM content.
// - The first read of R22h after an index write is the dummy read: it returns 0x0000 and
//   does not move the address counter. Every further read returns the cell at the counter
//   and advances it like a write.
// - A pixel written while the address counter is outside the window is stored if the
//   address is inside the GRAM, and recorded as address_outside_window; a window that
//   reaches beyond the GRAM (or whose start lies past its end) is recorded as
//   window_outside_gram at each pixel written through it. The counter always keeps moving.
// - A controller that only answers a code keeps the SSD128x address map when the code is
//   0x9919 and the ILI932x map for any other code; it is never programmed by the firmware.
// - The register-indexed modules are normally-white TN glass: while the display is off
//   (R07h, the reset state) the glass shows white. The command-set modules say their own
//   (command_set.cpp). No panel fitted: the backlight through an undriven glass, white.
// - A command-set controller (command_set.h) keeps its frame memory in its own order; the
//   panel's GRAM view (gram(), screen()) shows it in the frame the ILI932x models use.
#include "sim/panel/panel.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sim/panel/address_counter.h"
#include "sim/panel/bus_decoder.h"
#include "sim/panel/command_set.h"
#include "sim/panel/register_file.h"
#include "sim/panel/transaction_log.h"

namespace sim::panel {

static_assert(Panel::kGramWidth == kLastX + 1 && Panel::kGramHeight == kLastY + 1, "one GRAM size");

namespace {

AddressMap address_map(const ControllerChoice& c) {
    const bool ssd = c.kind == ControllerKind::ssd128x || (c.kind == ControllerKind::answer_only && c.code == 0x9919);
    return ssd ? AddressMap::ssd : AddressMap::ili;
}

constexpr std::size_t kGramCells = static_cast<std::size_t>(Panel::kGramWidth) * Panel::kGramHeight;

bool in_gram(int x, int y) { return x >= 0 && x <= kLastX && y >= 0 && y <= kLastY; }
std::size_t cell(int x, int y) { return static_cast<std::size_t>(y) * Panel::kGramWidth + static_cast<std::size_t>(x); }

}  // namespace

// The controller: what each transaction the decoder hands over does.
struct Panel::State final : BusTarget {
    // `cells` is the GRAM, kGramWidth * kGramHeight cells, already at their power-on content.
    State(ControllerChoice c, const Clock& clock_, std::vector<std::uint16_t> cells)
        : clock(clock_),
          choice(c),
          present(c.kind != ControllerKind::none),
          registers(address_map(c), c.code, present),
          gram(std::move(cells)),
          log(clock_),
          decoder(present, *this, log) {
        make_commands();
    }

    // The command-set controller of the choice, if it is one.
    void make_commands() {
        commands.reset();
        if (choice.kind != ControllerKind::command_set) return;
        if (const CommandSetChip* chip = command_set_chip(choice.code))
            commands = std::make_unique<CommandSetController>(*chip, gram, log, clock);
    }

    const Clock& clock;
    ControllerChoice choice;
    bool present;
    RegisterFile registers;
    AddressCounter counter;
    std::vector<std::uint16_t> gram;
    // Rows of the GRAM written since power-on (first > last: none): what a power-on reset
    // clears, rather than every cell.
    int first_written_row = Panel::kGramHeight, last_written_row = -1;
    bool dummy_read_owed = true;

    // What a power-on leaves, with `c` on the bus, but for the GRAM, which the caller clears.
    // In place: the fuzz harness resets a panel per input, and a new state is an allocation.
    void reset(ControllerChoice c) {
        choice = c;
        present = c.kind != ControllerKind::none;
        registers = RegisterFile(address_map(c), c.code, present);
        counter = AddressCounter{};
        first_written_row = Panel::kGramHeight;
        last_written_row = -1;
        dummy_read_owed = true;
        log.reset();
        decoder.reset(present);
        make_commands();
    }

    void mark_written(int y) {
        if (y < first_written_row) first_written_row = y;
        if (y > last_written_row) last_written_row = y;
    }
    TransactionLog log;
    BusDecoder decoder;
    std::unique_ptr<CommandSetController> commands;

    void add_log(LogEntry::Kind kind, std::uint16_t reg, std::uint16_t value) {
        log.add(kind, reg, value, counter.x(), counter.y());
    }

    void check_window(const char* what) {
        const Window w = registers.window();
        const int ax = counter.x(), ay = counter.y();
        if (!w.inside_gram()) {
            log.fault(Fault::Kind::window_outside_gram, [&] {
                return format("window X %d-%d, Y %d-%d at the %s at (%d, %d)", w.hsa, w.hea, w.vsa, w.vea, what, ax, ay);
            });
        }
        if (!w.contains(ax, ay)) {
            log.fault(Fault::Kind::address_outside_window, [&] {
                return format("%s at (%d, %d) outside the window X %d-%d, Y %d-%d", what, ax, ay, w.hsa, w.hea, w.vsa, w.vea);
            });
        }
    }

    void advance() { counter.advance(registers.window(), registers.entry_mode()); }

    void write_pixel(std::uint16_t value) {
        ++log.counters().pixel_writes;
        check_window("pixel write");
        if (in_gram(counter.x(), counter.y())) {
            std::uint16_t& target = gram[cell(counter.x(), counter.y())];
            if (target != value) ++log.counters().pixels_changed;
            target = value;
            mark_written(counter.y());
        }
        add_log(LogEntry::Kind::pixel_write, RegisterFile::kGramData, value);
        advance();
    }

    // ---- BusTarget ----

    void bus_reset() override {
        if (commands) {
            commands->hardware_reset();
            add_log(LogEntry::Kind::reset, 0, 0);
            return;
        }
        registers.reset();
        counter.reset();
        dummy_read_owed = true;
        if (present) add_log(LogEntry::Kind::reset, 0, 0);
    }

    void bus_write(bool rs, std::uint16_t value) override {
        if (commands) return commands->write(rs, value);
        if (!rs) {
            registers.set_index(static_cast<std::uint8_t>(value & 0xFF));
            dummy_read_owed = true;
            ++log.counters().index_writes;
            add_log(LogEntry::Kind::index_write, registers.index(), value);
        } else if (registers.index() == RegisterFile::kGramData) {
            write_pixel(value);
        } else {
            ++log.counters().register_writes;
            switch (registers.write(registers.index(), value)) {
                case RegisterFile::Written::gram_x: counter.set_x(value); break;
                case RegisterFile::Written::gram_y: counter.set_y(value); break;
                case RegisterFile::Written::other: break;
            }
            add_log(LogEntry::Kind::register_write, registers.index(), value);
        }
    }

    std::uint16_t bus_read_begins() override {
        if (commands) return commands->read_begins();
        if (registers.index() != RegisterFile::kGramData) return registers.read(registers.index());
        return !dummy_read_owed && in_gram(counter.x(), counter.y()) ? gram[cell(counter.x(), counter.y())] : 0;
    }

    void bus_read_ends(std::uint16_t value) override {
        if (commands) return commands->read_ends(value);
        ++log.counters().reads;
        add_log(LogEntry::Kind::register_read, registers.index(), value);
        if (registers.index() != RegisterFile::kGramData) return;
        if (dummy_read_owed) {
            dummy_read_owed = false;
        } else {
            check_window("pixel read");
            advance();
        }
    }

    std::uint8_t bus_index() const override { return commands ? commands->command() : registers.index(); }
};

Panel::Panel(ControllerChoice controller, const Clock& clock)
    : state_(std::make_unique<State>(controller, clock, std::vector<std::uint16_t>(kGramCells, 0))) {
    note_decoder_state();
}
Panel::~Panel() = default;

void Panel::reset_to_power_on(ControllerChoice controller) {
    std::vector<std::uint16_t>& cells = state_->gram;
    // Only the rows written since, and in one call rather than a loop: under coverage
    // instrumentation every loop iteration is traced, which would cost a fuzz run more than
    // the rest of a reset.
    const int first = state_->first_written_row, last = state_->last_written_row;
    if (state_->commands) {
        std::fill(cells.begin(), cells.end(), std::uint16_t{0});  // it keeps no rows written
    } else if (first <= last) {
        std::memset(cells.data() + cell(0, first), 0, cell(0, last - first + 1) * sizeof(cells[0]));
    }
    state_->reset(controller);
    seen_ = BusPins{}.packed();
    note_decoder_state();
}

Panel::Drive Panel::update_decoder(BusPins::Packed pins) {
    BusDecoder& decoder = state_->decoder;
    // First the levels passed over since the decoder last saw a change (nothing if none were).
    decoder.update(seen_);
    decoder.update(pins);
    seen_ = pins;
    note_decoder_state();
    return {decoder.driving() ? std::uint16_t{0xFFFF} : std::uint16_t{0}, decoder.drive_value()};
}

void Panel::note_decoder_state() { passing_over_data_ = pass_over_data_ && state_->decoder.passes_over_data_changes(); }

void Panel::set_data_changes_passed_over(bool on) {
    pass_over_data_ = on;
    note_decoder_state();
}

std::uint16_t Panel::drive_mask() const { return state_->decoder.driving() ? 0xFFFF : 0; }
std::uint16_t Panel::drive_value() const { return state_->decoder.drive_value(); }

std::uint16_t Panel::gram(int x, int y) const {
    if (!in_gram(x, y)) return 0;
    if (state_->commands) return state_->gram[state_->commands->memory_cell(x, y)];
    return state_->gram[cell(x, y)];
}

void Panel::set_gram(int x, int y, std::uint16_t value) {
    if (!in_gram(x, y)) return;
    if (state_->commands) {
        state_->gram[state_->commands->memory_cell(x, y)] = value;
        return;
    }
    state_->gram[cell(x, y)] = value;
    state_->mark_written(y);
}

std::uint16_t Panel::blank_color() const {
    return state_->commands ? state_->commands->chip().blank : std::uint16_t{0xFFFF};
}

const char* Fault::name(Kind kind) {
    switch (kind) {
        case Kind::contention: return "contention";
        case Kind::strobe_without_cs: return "strobe without chip select";
        case Kind::data_changed_during_write: return "data changed while WR was low";
        case Kind::address_outside_window: return "address outside the window";
        case Kind::window_outside_gram: return "window outside the GRAM";
        case Kind::unknown_command: return "unknown command";
        case Kind::parameter_count: return "parameter count";
        case Kind::command_too_soon: return "command too soon";
        case Kind::pixel_format: return "pixel format";
    }
    return "?";
}

bool Fault::electrical(Kind kind) {
    return kind == Kind::contention || kind == Kind::strobe_without_cs || kind == Kind::data_changed_during_write;
}

std::vector<std::string> describe_faults(const std::vector<Fault>& faults) {
    if (faults.empty()) return {"panel: no faults"};
    std::vector<std::string> lines;
    for (const Fault& f : faults)
        lines.push_back(std::string("panel: ") + Fault::name(f.kind) +
                        (Fault::electrical(f.kind) ? " (bus fault), " : " (a model diagnostic), ") +
                        std::to_string(f.count) + (f.count == 1 ? " time" : " times") + ", first: " + f.detail);
    return lines;
}

std::string Panel::blank_reason() const {
    const State& s = *state_;
    if (!s.present) return "no panel: the backlight through undriven glass";
    if (s.decoder.reset_held()) return "held in reset";
    if (s.commands) {
        const CommandSetController& c = *s.commands;
        if (c.display_on()) return {};
        return std::string(c.chip().name) + (c.sleeping() ? " asleep with its display off" : " with its display off") +
               " (its state from reset until programmed): the glass shows " +
               (c.chip().blank == 0xFFFF ? "white" : "black");
    }
    if (s.registers.display_on()) return {};
    return "display off (R07h, its reset state): the normally-white glass shows white";
}

std::uint16_t Panel::glass(int x, int y) const {
    if (!display_on()) return blank_color();
    const std::uint16_t c = screen(x, y);
    const State& s = *state_;
    if (!s.commands) return c;
    const bool bgr = (s.commands->access_control() & CommandSetController::MADCTL_BGR) != 0;
    if (bgr == s.commands->chip().glass_bgr) return c;
    return static_cast<std::uint16_t>((c & 0x07E0) | (c >> 11) | (c & 0x1F) << 11);  // red and blue exchanged
}

std::uint16_t Panel::register_value(std::uint8_t reg) const { return state_->registers.read(reg); }

void Panel::set_register(std::uint8_t reg, std::uint16_t value) {
    State& s = *state_;
    if (s.commands || !s.present) return;
    switch (s.registers.write(reg, value)) {
        case RegisterFile::Written::gram_x: s.counter.set_x(value); break;
        case RegisterFile::Written::gram_y: s.counter.set_y(value); break;
        case RegisterFile::Written::other: break;
    }
}

bool Panel::display_on() const {
    const State& s = *state_;
    if (!s.present || s.decoder.reset_held()) return false;
    return s.commands ? s.commands->display_on() : s.registers.display_on();
}

std::uint8_t Panel::memory_access_control() const {
    return state_->commands ? state_->commands->access_control() : std::uint8_t{0};
}

bool Panel::in_reset() const { return state_->present && state_->decoder.reset_held(); }
const ControllerChoice& Panel::controller() const { return state_->choice; }
std::uint16_t Panel::address_x() const {
    return static_cast<std::uint16_t>(state_->commands ? state_->commands->frame_x() : state_->counter.x());
}
std::uint16_t Panel::address_y() const {
    return static_cast<std::uint16_t>(state_->commands ? state_->commands->frame_y() : state_->counter.y());
}

const Counters& Panel::counters() const { return state_->log.counters(); }
void Panel::set_logging(bool on) { state_->log.set_logging(on); }
const std::vector<LogEntry>& Panel::log() const { return state_->log.entries(); }
void Panel::clear_log() { state_->log.clear(); }
const std::vector<Fault>& Panel::faults() const { return state_->log.faults(); }

}  // namespace sim::panel
