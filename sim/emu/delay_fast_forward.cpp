#include "sim/emu/delay_fast_forward.h"

#include <algorithm>

namespace sim::emu {

namespace {

// The Cortex-M SysTick, as the architecture places it.
constexpr std::uint32_t kSysTickCtrl = 0xE000E010u, kSysTickLoad = 0xE000E014u, kSysTickVal = 0xE000E018u;
constexpr std::uint32_t kCountFlag = 1u << 16, kSysTickEnable = 1u;

}  // namespace

std::optional<std::string> skip_counted_globals(Machine& machine, const DelayFastForward& d, const ElfImage& image,
                                                const GuestWords& memory, std::uint32_t milliseconds) {
    Clock& clock = machine.clock();
    const std::uint64_t ms = std::max<std::uint32_t>(milliseconds, 1u);
    clock.advance(ms * clock.hz() / 1000u);
    const std::optional<std::uint32_t> source_address = image.address_of(d.source);
    const std::optional<std::uint32_t> source = source_address ? memory.read(*source_address) : std::nullopt;
    const std::optional<std::uint32_t> inner = image.address_of(d.inner);
    const std::optional<std::uint32_t> passes = image.address_of(d.pass_counter);
    if (!source || !inner || !passes)
        return std::string(d.function) + " fast-forward needs the globals " + d.source + ", " + d.inner + " and " +
               d.pass_counter;
    memory.write(*inner, *source / d.divisor);
    memory.write(*passes, 0);
    return std::nullopt;
}

std::optional<std::string> skip_systick_wraps(Machine& machine, const DelayFastForward& d, std::uint32_t ticks) {
    if (ticks == 0) return std::nullopt;
    std::uint32_t ctrl = 0, load = 0, value = 0;
    machine.read(kSysTickCtrl, 4, ctrl);
    if ((ctrl & kSysTickEnable) == 0) return std::string(d.function) + " with SysTick stopped: the loop would never end";
    if (ctrl & kCountFlag) --ticks;
    if (ticks != 0) {
        machine.read(kSysTickLoad, 4, load);
        machine.read(kSysTickVal, 4, value);
        const std::uint64_t period = std::uint64_t{load} + 1u;
        const std::uint64_t first = value != 0 ? value : period;
        machine.clock().advance(first + (ticks - 1u) * period);
        machine.read(kSysTickCtrl, 4, ctrl);
    }
    return std::nullopt;
}

}  // namespace sim::emu
