#include "sim/panel/command_set.h"

namespace sim::panel {

namespace {

constexpr int kColumns = 240, kRows = 320;
constexpr std::uint64_t kMs = 1000000;  // ns
constexpr std::uint64_t kResetSettle = 5 * kMs;       // reset or Sleep Out to the next command
constexpr std::uint64_t kResetToSleepOut = 120 * kMs;  // reset to Sleep Out

// ILI9341 answers D3h with its IC name; RDDID with the module's IDs (zero until the module
// maker programs them). ST7789V's RDDID defaults are 85h, 85h, 52h; it has no D3h.
// The ILI9341 module's source driver runs right to left (hence MX in its memory access
// control) with BGR filters, a normally-white TN glass; the ST7789V module is wired left to
// right with RGB filters, a normally-black IPS glass.
constexpr CommandSetChip kChips[] = {
    {0x9341, "ILI9341", {0x00, 0x00, 0x00}, true, true, true, 0xFFFF},
    {0x7789, "ST7789V", {0x85, 0x85, 0x52}, false, false, false, 0x0000},
};

// Parameters a command takes: a count, kStream for the memory writes, kUnknown for a code
// the chip does not have (taken as a NOP).
constexpr int kStream = -1, kUnknown = -2;
int parameter_count(const CommandSetChip& chip, std::uint8_t command) {
    using C = CommandSetController;
    switch (command) {
        case C::NOP: case C::SWRESET: case C::SLPIN: case C::SLPOUT: case C::PTLON: case C::NORON:
        case C::INVOFF: case C::INVON: case C::DISPOFF: case C::DISPON: case C::TEOFF: case C::IDMOFF:
        case C::IDMON:
        // Reads take no parameter: the host reads after the command.
        case C::RDDID: case C::RDDST: case C::RDDPM: case C::RDDMADCTL: case C::RDDCOLMOD: case C::RAMRD:
        case C::RDID1: case C::RDID2: case C::RDID3:
            return 0;
        case C::RDID4: return chip.has_read_id4 ? 0 : kUnknown;
        case C::GAMSET: case C::TEON: case C::MADCTL: case C::COLMOD: return 1;
        case C::CASET: case C::PASET: return 4;
        case C::RAMWR: case C::RAMWRC: return kStream;
        default: return kUnknown;
    }
}

bool is_read(std::uint8_t command) {
    using C = CommandSetController;
    switch (command) {
        case C::RDDID: case C::RDDST: case C::RDDPM: case C::RDDMADCTL: case C::RDDCOLMOD: case C::RAMRD:
        case C::RDID1: case C::RDID2: case C::RDID3: case C::RDID4:
            return true;
        default: return false;
    }
}

// What may come at any time: it changes no state.
bool changes_nothing(std::uint8_t command) { return command == CommandSetController::NOP || is_read(command); }

}  // namespace

const CommandSetChip* command_set_chip(std::uint16_t code) {
    for (const CommandSetChip& chip : kChips)
        if (chip.code == code) return &chip;
    return nullptr;
}

CommandSetController::CommandSetController(const CommandSetChip& chip, std::vector<std::uint16_t>& memory,
                                           TransactionLog& log, const Clock& clock)
    : chip_(chip), memory_(memory), log_(log), clock_(clock) {
    hardware_reset();
    reset_ns_ = now_ns();
}

void CommandSetController::software_reset() {
    command_ = NOP;
    command_lost_ = false;
    parameters_ = 0;
    reads_ = 0;
    columns_ = {0, kColumns - 1};
    pages_ = {0, kRows - 1};
    column_ = page_ = 0;
    madctl_ = 0;
    colmod_ = 0x66;  // 18 bits a pixel
    sleeping_ = true;
    display_on_ = false;
    sleep_out_seen_ = false;
    reset_ns_ = now_ns();
}

void CommandSetController::hardware_reset() { software_reset(); }

bool CommandSetController::too_soon(std::uint8_t command) {
    const std::uint64_t t = now_ns();
    const char* after = nullptr;
    std::uint64_t since = 0, needed = 0;
    if (t - reset_ns_ < kResetSettle) {
        after = "a reset", since = t - reset_ns_, needed = kResetSettle;
    } else if (sleep_out_seen_ && t - sleep_out_ns_ < kResetSettle) {
        after = "Sleep Out", since = t - sleep_out_ns_, needed = kResetSettle;
    } else if (command == SLPOUT && t - reset_ns_ < kResetToSleepOut) {
        after = "a reset", since = t - reset_ns_, needed = kResetToSleepOut;
    }
    if (after == nullptr || changes_nothing(command)) return false;
    log_.fault(Fault::Kind::command_too_soon, [&] {
        return format("command %02Xh %llu us after %s (the %s needs %llu us): lost", unsigned{command},
                      static_cast<unsigned long long>(since / 1000), after, chip_.name,
                      static_cast<unsigned long long>(needed / 1000));
    });
    return true;
}

void CommandSetController::write(bool rs, std::uint16_t value) {
    if (!rs) {
        ++log_.counters().index_writes;
        log_.add(LogEntry::Kind::index_write, static_cast<std::uint16_t>(value & 0xFF), value, frame_x(), frame_y());
        begin_command(static_cast<std::uint8_t>(value & 0xFF));
        return;
    }
    if (command_ == RAMWR || command_ == RAMWRC) {
        if (!command_lost_) {
            write_pixel(value);
            return;
        }
    }
    ++log_.counters().register_writes;
    log_.add(LogEntry::Kind::register_write, command_, value, frame_x(), frame_y());
    parameter(static_cast<std::uint8_t>(value & 0xFF));
}

void CommandSetController::begin_command(std::uint8_t command) {
    finish_command();
    command_ = command;
    parameters_ = 0;
    reads_ = 0;
    command_lost_ = too_soon(command);
    if (command_lost_) return;
    const int count = parameter_count(chip_, command);
    if (count == kUnknown) {
        log_.fault(Fault::Kind::unknown_command, [&] {
            return format("command %02Xh is not one the %s has: taken as a NOP", unsigned{command}, chip_.name);
        });
        return;
    }
    switch (command) {
        case SWRESET: software_reset(); command_ = SWRESET; break;
        case SLPIN: sleeping_ = true; break;
        case SLPOUT:
            sleeping_ = false;
            sleep_out_seen_ = true;
            sleep_out_ns_ = now_ns();
            break;
        case DISPOFF: display_on_ = false; break;
        case DISPON: display_on_ = true; break;
        case RAMWR: column_ = columns_.start, page_ = pages_.start; break;
        case RAMRD:
            column_ = columns_.start, page_ = pages_.start;
            read_component_ = 0;
            break;
        default: break;
    }
}

// A command whose parameters stopped short takes no effect.
void CommandSetController::finish_command() {
    if (command_lost_) return;
    const int count = parameter_count(chip_, command_);
    if (count > 0 && parameters_ > 0 && parameters_ < count) {
        log_.fault(Fault::Kind::parameter_count, [&] {
            return format("command %02Xh ended after %d of its %d parameters: not applied", unsigned{command_},
                          parameters_, count);
        });
    }
}

void CommandSetController::parameter(std::uint8_t value) {
    if (command_lost_) return;
    const int count = parameter_count(chip_, command_);
    if (count == kUnknown) return;  // a NOP's data
    if (parameters_ >= count) {
        log_.fault(Fault::Kind::parameter_count, [&] {
            return format("command %02Xh takes %d parameters, got more: ignored", unsigned{command_}, count);
        });
        ++parameters_;
        return;
    }
    params_[static_cast<std::size_t>(parameters_++)] = value;
    if (parameters_ != count) return;
    switch (command_) {
        case CASET:
        case PASET: {
            const Range r{params_[0] << 8 | params_[1], params_[2] << 8 | params_[3]};
            (command_ == CASET ? columns_ : pages_) = r;
            const int limit = (command_ == CASET) == ((madctl_ & MADCTL_MV) == 0) ? kColumns - 1 : kRows - 1;
            if (r.start > r.end || r.end > limit) {
                log_.fault(Fault::Kind::window_outside_gram, [&] {
                    return format("%s %d-%d beyond 0-%d", command_ == CASET ? "column range" : "page range", r.start,
                                  r.end, limit);
                });
            }
            break;
        }
        case MADCTL: madctl_ = value; break;
        case COLMOD: colmod_ = value; break;
        default: break;
    }
}

long CommandSetController::cell_of(int column, int page) const {
    const bool exchange = (madctl_ & MADCTL_MV) != 0;
    int col = exchange ? page : column;
    int row = exchange ? column : page;
    if (col < 0 || col >= kColumns || row < 0 || row >= kRows) return -1;
    if (madctl_ & MADCTL_MX) col = kColumns - 1 - col;
    if (madctl_ & MADCTL_MY) row = kRows - 1 - row;
    return static_cast<long>(row) * kColumns + col;
}

std::size_t CommandSetController::memory_cell(int x, int y) const {
    const int col = chip_.glass_mirrored ? kColumns - 1 - x : x;
    return static_cast<std::size_t>(y) * kColumns + static_cast<std::size_t>(col);
}

int CommandSetController::frame_x() const {
    const long cell = cell_of(column_, page_);
    if (cell < 0) return column_;
    const int col = static_cast<int>(cell % kColumns);
    return chip_.glass_mirrored ? kColumns - 1 - col : col;
}

int CommandSetController::frame_y() const {
    const long cell = cell_of(column_, page_);
    return cell < 0 ? page_ : static_cast<int>(cell / kColumns);
}

void CommandSetController::advance() {
    if (column_ < columns_.end) {
        ++column_;
        return;
    }
    column_ = columns_.start;
    page_ = page_ < pages_.end ? page_ + 1 : pages_.start;
}

void CommandSetController::write_pixel(std::uint16_t value) {
    ++log_.counters().pixel_writes;
    if (colmod_ != COLMOD_16BIT) {
        log_.fault(Fault::Kind::pixel_format, [&] {
            return format("memory write with pixel format %02Xh: the 16-bit bus carries RGB565 only with %02Xh",
                          unsigned{colmod_}, unsigned{COLMOD_16BIT});
        });
    }
    const long cell = cell_of(column_, page_);
    log_.add(LogEntry::Kind::pixel_write, 0x2C, value, frame_x(), frame_y());
    if (cell >= 0) {
        std::uint16_t& target = memory_[static_cast<std::size_t>(cell)];
        if (target != value) ++log_.counters().pixels_changed;
        target = value;
    } else {
        log_.fault(Fault::Kind::address_outside_window, [&] {
            return format("memory write at column %d, page %d: beyond the frame memory", column_, page_);
        });
    }
    advance();
}

std::uint16_t CommandSetController::read_begins() {
    if (command_lost_ || reads_ == 0) return 0;  // the dummy read
    const auto byte = [&](int n) -> std::uint16_t { return n >= 1 && n <= 3 ? chip_.display_id[n - 1] : 0; };
    switch (command_) {
        case RDDID: return byte(reads_);
        case RDID1: return reads_ == 1 ? chip_.display_id[0] : 0;
        case RDID2: return reads_ == 1 ? chip_.display_id[1] : 0;
        case RDID3: return reads_ == 1 ? chip_.display_id[2] : 0;
        case RDID4: {
            if (!chip_.has_read_id4) return 0;
            constexpr std::uint8_t id4[] = {0x00, 0x93, 0x41};
            return reads_ <= 3 ? id4[reads_ - 1] : 0;
        }
        case RDDMADCTL: return reads_ == 1 ? madctl_ : 0;
        case RDDCOLMOD: return reads_ == 1 ? colmod_ : 0;
        case RDDPM:
            return reads_ == 1 ? static_cast<std::uint16_t>((sleeping_ ? 0 : 0x10) | (display_on_ ? 0x04 : 0) | 0x08)
                               : 0;
        case RAMRD: {
            const std::uint8_t high = next_memory_byte();
            return static_cast<std::uint16_t>(high << 8 | next_memory_byte());
        }
        default: return 0;
    }
}

// One component of the pixel at the read position; after its blue, the position advances.
std::uint8_t CommandSetController::next_memory_byte() {
    const long cell = cell_of(column_, page_);
    const std::uint16_t pixel = cell >= 0 ? memory_[static_cast<std::size_t>(cell)] : 0;
    const int component = read_component_;
    if (++read_component_ == 3) {
        read_component_ = 0;
        advance();
    }
    switch (component) {
        case 0: return static_cast<std::uint8_t>((pixel >> 11) << 3);
        case 1: return static_cast<std::uint8_t>(((pixel >> 5) & 0x3F) << 2);
        default: return static_cast<std::uint8_t>((pixel & 0x1F) << 3);
    }
}

void CommandSetController::read_ends(std::uint16_t value) {
    ++log_.counters().reads;
    log_.add(LogEntry::Kind::register_read, command_, value, frame_x(), frame_y());
    ++reads_;
}

}  // namespace sim::panel
