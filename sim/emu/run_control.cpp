#include "sim/emu/run_control.h"

namespace sim::emu {

std::string RunControl::instruction_limit_message(std::uint64_t instructions, const std::string& where) const {
    return "stopped after " + std::to_string(instructions) + " instructions (the limit) at " + where;
}

std::string RunControl::deadline_message(const std::string& where) const {
    return "stopped after " + std::to_string(wall_clock_limit_.count()) + " s of wall-clock time (the limit) at " + where;
}

std::string RunControl::virtual_time_message(const std::string& where) const {
    return "still running after " + std::to_string(virtual_time_limit_ms_) + " ms of virtual time (the limit) at " +
           where;
}

}  // namespace sim::emu
