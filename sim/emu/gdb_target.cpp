#include "sim/emu/gdb_target.h"

namespace sim::emu {

std::string gdb_target_description(Board board) {
    // The ARM7TDMI is an A-profile core to gdb (CPSR, ARM and Thumb state); the Cortex-M3
    // needs the M-profile feature, or gdb would not unwind its exception frames.
    const bool m_profile = board == Board::lpc17xx;
    std::string xml =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n"
        "<target version=\"1.0\">\n"
        "  <architecture>arm</architecture>\n";
    xml += m_profile ? "  <feature name=\"org.gnu.gdb.arm.m-profile\">\n" : "  <feature name=\"org.gnu.gdb.arm.core\">\n";
    for (int r = 0; r <= 12; ++r) xml += "    <reg name=\"r" + std::to_string(r) + "\" bitsize=\"32\" type=\"uint32\"/>\n";
    xml +=
        "    <reg name=\"sp\" bitsize=\"32\" type=\"data_ptr\"/>\n"
        "    <reg name=\"lr\" bitsize=\"32\"/>\n"
        "    <reg name=\"pc\" bitsize=\"32\" type=\"code_ptr\"/>\n";
    xml += m_profile ? "    <reg name=\"xpsr\" bitsize=\"32\"/>\n" : "    <reg name=\"cpsr\" bitsize=\"32\"/>\n";
    xml +=
        "  </feature>\n"
        "</target>\n";
    return xml;
}

bool GdbTarget::set_watchpoint(std::uint32_t address, std::uint32_t length, gdb::Watch kind, bool on) {
    const WatchKind k = kind == gdb::Watch::write ? WatchKind::write
                        : kind == gdb::Watch::read ? WatchKind::read
                                                   : WatchKind::access;
    return emulator_.set_watchpoint(address, length, k, on);
}

gdb::Stop GdbTarget::translate(const DebugStop& stop) {
    gdb::Stop out;
    out.data_address = stop.data_address;
    out.watch = stop.watch == WatchKind::write  ? gdb::Watch::write
                : stop.watch == WatchKind::read ? gdb::Watch::read
                                                : gdb::Watch::access;
    out.message = stop.message;
    switch (stop.why) {
        case DebugStop::Why::step: out.why = gdb::Stop::Why::step; break;
        case DebugStop::Why::breakpoint: out.why = gdb::Stop::Why::breakpoint; break;
        case DebugStop::Why::watchpoint: out.why = gdb::Stop::Why::watchpoint; break;
        case DebugStop::Why::interrupted: out.why = gdb::Stop::Why::interrupted; break;
        case DebugStop::Why::end: out.why = gdb::Stop::Why::exited; break;
        case DebugStop::Why::fault: out.why = gdb::Stop::Why::fault; break;
        case DebugStop::Why::limit: out.why = gdb::Stop::Why::limit; break;
    }
    return out;
}

}  // namespace sim::emu
