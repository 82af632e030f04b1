// A GDB remote serial protocol server for one client on the loopback interface: it
// answers gdb's packets from a Target (registers, memory, break- and watchpoints, step,
// continue) in all-stop mode, with one thread of execution.
//
// The packets served: ? g G p P m M X c s C S Z0-Z4 z0-z4 D k vKill qSupported
// qXfer:features:read (the target description) QStartNoAckMode qAttached qC
// qfThreadInfo qsThreadInfo H T; anything else gets the empty reply ("not supported", vCont
// among them: gdb then resumes with c, s, C and S).
//
// Every wait is bounded (Waits): for a debugger to connect, for a new connection's first
// packet, and for a reply to be taken; only gdb's own pause at its prompt is not. One debugger is served at a time: the port stays
// open while it is, and another debugger that connects is told so and closed. A
// debugger that keeps refusing a reply (NAK) gets it again at most kMaxResends times.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "sim/emu/gdb_packet.h"

namespace sim::emu::gdb {

enum class Watch { write, read, access };

// How a resumed target came to a stop.
struct Stop {
    // limit: the run reached one of its limits (instructions, wall clock) and can go no
    // further; the next resume ends the session (Server::End::limit).
    enum class Why { step, breakpoint, watchpoint, interrupted, exited, fault, limit };
    Why why = Why::step;
    std::uint32_t data_address = 0;  // watchpoint
    Watch watch = Watch::write;
    std::string message;  // shown on gdb's console before the stop (exited, fault, limit)
};

// How long the server waits for each thing, in milliseconds (negative: for ever).
struct Waits {
    int connect_ms = -1;         // for a debugger to connect and send its first packet
    int first_packet_ms = 5000;  // for a new connection's first packet; until then it is not
                                 // the session (a port probe that sends nothing never is)
    int send_ms = 10000;         // for a debugger to take a reply; then the session ends
};

// What the server debugs. All registers are 32 bits wide, sent little-endian, in the
// order of the target description; index 15 is the PC (the ARM layout).
class Target {
public:
    virtual ~Target() = default;
    // The target description gdb reads as target.xml.
    virtual std::string description_xml() const = 0;
    virtual int register_count() const = 0;
    virtual std::uint32_t read_register(int index) = 0;
    virtual bool write_register(int index, std::uint32_t value) = 0;
    // How many bytes from the start could be read or written.
    virtual std::size_t read_memory(std::uint32_t address, std::uint8_t* out, std::size_t length) = 0;
    virtual std::size_t write_memory(std::uint32_t address, const std::uint8_t* bytes, std::size_t length) = 0;
    virtual void set_breakpoint(std::uint32_t address, bool on) = 0;
    virtual bool set_watchpoint(std::uint32_t address, std::uint32_t length, Watch kind, bool on) = 0;
    virtual Stop step() = 0;
    // Runs until a stop; `interrupt_requested` says whether gdb asked for one (0x03).
    virtual Stop resume(const std::function<bool()>& interrupt_requested) = 0;
};

class Server {
public:
    // limit: gdb resumed a run that had reached its limit. dropped: the server ended the
    // connection (a reply refused too often, or not taken in time). detail() says more.
    enum class End { detached, killed, exited, limit, disconnected, dropped, no_client };
    static constexpr int kMaxResends = 3;

    // Listens on 127.0.0.1:port (0: a free port, see port()). nullptr with a message if
    // the port cannot be had.
    static std::unique_ptr<Server> listen(std::uint16_t port, std::string& error);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t port() const { return port_; }

    // Waits up to `waits.connect_ms` for gdb, then serves it until it detaches or kills the
    // target, the target exits or reaches its limit, or the connection ends. Meanwhile
    // other connections are refused. `notice`, if set, is told of each in a line.
    End serve(Target& target, const Waits& waits = {},
              const std::function<void(const std::string&)>& notice = nullptr);
    // What the last serve() ended with, in words: why the connection was dropped, the
    // limit's message, how long it waited for nobody.
    const std::string& detail() const { return detail_; }

    // The packet exchange itself, over any connected stream socket (the tests use a
    // socket pair). `detail` as detail() above.
    static End serve_connection(int fd, Target& target, const Waits& waits = {}, std::string* detail = nullptr);

private:
    Server(int listen_fd, std::uint16_t port) : listen_fd_(listen_fd), port_(port) {}
    int listen_fd_;
    std::uint16_t port_;
    std::string detail_;
};

}  // namespace sim::emu::gdb
