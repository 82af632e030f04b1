#include "sim/panel/register_file.h"

namespace sim::panel {

namespace {

constexpr std::uint8_t R_DEVICE_CODE = 0x00;
constexpr std::uint8_t R_ENTRY_MODE_ILI = 0x03;
constexpr std::uint8_t R_DISPLAY_CONTROL = 0x07;
constexpr std::uint8_t R_ENTRY_MODE_SSD = 0x11;
constexpr std::uint8_t R_GRAM_X_ILI = 0x20;
constexpr std::uint8_t R_GRAM_Y_ILI = 0x21;
constexpr std::uint8_t R_WINDOW_H_SSD = 0x44;
constexpr std::uint8_t R_WINDOW_V_START_SSD = 0x45;
constexpr std::uint8_t R_WINDOW_V_END_SSD = 0x46;
constexpr std::uint8_t R_GRAM_X_SSD = 0x4E;
constexpr std::uint8_t R_GRAM_Y_SSD = 0x4F;
constexpr std::uint8_t R_WINDOW_H_START_ILI = 0x50;
constexpr std::uint8_t R_WINDOW_H_END_ILI = 0x51;
constexpr std::uint8_t R_WINDOW_V_START_ILI = 0x52;
constexpr std::uint8_t R_WINDOW_V_END_ILI = 0x53;

bool ssd_missing_register(std::uint8_t reg) { return reg >= R_WINDOW_H_START_ILI && reg <= R_WINDOW_V_END_ILI; }

}  // namespace

RegisterFile::RegisterFile(AddressMap map, std::uint16_t device_code, bool present)
    : map_(map), entry_mode_register_(map == AddressMap::ili ? R_ENTRY_MODE_ILI : R_ENTRY_MODE_SSD),
      device_code_(device_code), present_(present) {
    reset();
}

void RegisterFile::reset() {
    regs_.fill(0);
    if (map_ == AddressMap::ili) {
        regs_[R_ENTRY_MODE_ILI] = ENTRY_ID0 | ENTRY_ID1;
        regs_[R_WINDOW_H_END_ILI] = kLastX;
        regs_[R_WINDOW_V_END_ILI] = kLastY;
    } else {
        regs_[R_ENTRY_MODE_SSD] = 0x6830;
        regs_[R_WINDOW_H_SSD] = kLastX << 8;
        regs_[R_WINDOW_V_END_SSD] = kLastY;
    }
    index_ = 0;
    window_ = decode_window();
}

std::uint16_t RegisterFile::read(std::uint8_t reg) const {
    if (!present_) return 0;
    if (reg == R_DEVICE_CODE) return device_code_;
    if (map_ == AddressMap::ssd && ssd_missing_register(reg)) return 0;
    return regs_[reg];
}

RegisterFile::Written RegisterFile::write(std::uint8_t reg, std::uint16_t value) {
    if (map_ == AddressMap::ssd && ssd_missing_register(reg)) return Written::other;
    regs_[reg] = value;
    window_ = decode_window();
    if (reg == (map_ == AddressMap::ili ? R_GRAM_X_ILI : R_GRAM_X_SSD)) return Written::gram_x;
    if (reg == (map_ == AddressMap::ili ? R_GRAM_Y_ILI : R_GRAM_Y_SSD)) return Written::gram_y;
    return Written::other;
}

Window RegisterFile::decode_window() const {
    if (map_ == AddressMap::ili) {
        return {regs_[R_WINDOW_H_START_ILI] & kHorizontalMask, regs_[R_WINDOW_H_END_ILI] & kHorizontalMask,
                regs_[R_WINDOW_V_START_ILI] & kVerticalMask, regs_[R_WINDOW_V_END_ILI] & kVerticalMask};
    }
    const std::uint16_t h = regs_[R_WINDOW_H_SSD];
    return {h & 0xFF, h >> 8, regs_[R_WINDOW_V_START_SSD] & kVerticalMask, regs_[R_WINDOW_V_END_SSD] & kVerticalMask};
}


bool RegisterFile::display_on() const {
    const std::uint16_t control = regs_[R_DISPLAY_CONTROL];
    return map_ == AddressMap::ili ? (control & 0x0003) == 0x0003 : (control & 0x0033) == 0x0033;
}

}  // namespace sim::panel
