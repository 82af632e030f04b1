// The server's packet exchange against a scripted target over a socket pair: what gdb
// sends in a session and what it must get back, including the malformed and the
// interrupted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "sim/emu/gdb_server.h"

namespace {

using namespace sim::emu::gdb;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// 17 registers, 256 bytes of memory at 0x1000, and whatever stop the test scripts next.
class ScriptedTarget : public Target {
public:
    static constexpr std::uint32_t kBase = 0x1000, kSize = 0x100;
    std::array<std::uint32_t, 17> registers{};
    std::array<std::uint8_t, kSize> memory{};
    std::set<std::uint32_t> breakpoints;
    std::vector<std::string> watch_calls;
    Stop next_stop;            // what resume() returns, unless it waits for an interrupt
    bool wait_for_interrupt = false;
    std::string xml = "<target><!-- # $ } * --></target>";

    std::string description_xml() const override { return xml; }
    int register_count() const override { return 17; }
    std::uint32_t read_register(int i) override { return registers.at(static_cast<std::size_t>(i)); }
    bool write_register(int i, std::uint32_t v) override {
        registers.at(static_cast<std::size_t>(i)) = v;
        return true;
    }
    std::size_t read_memory(std::uint32_t address, std::uint8_t* out, std::size_t length) override {
        std::size_t n = 0;
        for (; n < length && address + n >= kBase && address + n < kBase + kSize; ++n) out[n] = memory[address + n - kBase];
        return n;
    }
    std::size_t write_memory(std::uint32_t address, const std::uint8_t* bytes, std::size_t length) override {
        std::size_t n = 0;
        for (; n < length && address + n >= kBase && address + n < kBase + kSize; ++n) memory[address + n - kBase] = bytes[n];
        return n;
    }
    void set_breakpoint(std::uint32_t address, bool on) override {
        if (on) {
            breakpoints.insert(address);
        } else {
            breakpoints.erase(address);
        }
    }
    bool set_watchpoint(std::uint32_t address, std::uint32_t length, Watch kind, bool on) override {
        watch_calls.push_back(std::to_string(address) + "," + std::to_string(length) + "," +
                              std::to_string(static_cast<int>(kind)) + (on ? "+" : "-"));
        return address >= kBase && address + length <= kBase + kSize;
    }
    int steps = 0, resumes = 0;
    Stop step() override {
        ++steps;
        registers[15] += 4;
        return Stop{};
    }
    Stop resume(const std::function<bool()>& interrupt_requested) override {
        ++resumes;
        if (!wait_for_interrupt) return next_stop;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!interrupt_requested()) {
            if (std::chrono::steady_clock::now() > give_up) return Stop{Stop::Why::fault, 0, Watch::write, "no interrupt came"};
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Stop{Stop::Why::interrupted, 0, Watch::write, {}};
    }
};

// gdb's side of the connection: sends packets, reads replies (run lengths expanded).
class Client {
public:
    // `server_send_buffer`: bytes the server may send before a reply waits for us (0: the
    // system's default).
    explicit Client(Target& target, Waits waits = {}, int server_send_buffer = 0) : waits_(waits) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) throw std::runtime_error("socketpair");
        fd_ = fds[0];
        server_fd_ = fds[1];
        if (server_send_buffer > 0)
            ::setsockopt(server_fd_, SOL_SOCKET, SO_SNDBUF, &server_send_buffer, sizeof server_send_buffer);
        ended_ = ended_promise_.get_future();
        server_ = std::thread([this, &target] {
            end_ = Server::serve_connection(server_fd_, target, waits_, &detail_);
            ::shutdown(server_fd_, SHUT_RDWR);
            ended_promise_.set_value();
        });
    }
    ~Client() {
        ::shutdown(fd_, SHUT_RDWR);
        server_.join();
        ::close(fd_);
        ::close(server_fd_);
    }

    void send_raw(const std::string& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }

    // The next event from the server (packets, acks), waiting at most 10 s.
    Event next() {
        while (events_.empty()) {
            timeval timeout{10, 0};
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return Event{Event::Kind::nack, "<connection closed>"};
            std::vector<Event> got;
            reader_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), got);
            events_.insert(events_.end(), got.begin(), got.end());
        }
        Event e = events_.front();
        events_.erase(events_.begin());
        return e;
    }

    // Sends one packet; returns the reply after the server's '+'.
    std::string exchange(const std::string& payload) {
        send_raw(frame(payload));
        const Event ack = next();
        EXPECT_EQ(ack.kind, Event::Kind::ack) << payload;
        return reply();
    }
    std::string reply() {
        const Event e = next();
        EXPECT_EQ(e.kind, Event::Kind::packet) << e.payload;
        ::send(fd_, "+", 1, MSG_NOSIGNAL);  // the server may be gone already (after W00, D)
        return run_length_decode(e.payload).value_or("<bad run length>");
    }
    bool closed() { return next().payload == "<connection closed>"; }
    Server::End end() {
        server_.join();
        server_ = std::thread([] {});
        return end_;
    }
    // Whether the server ended its session within `limit`.
    bool ended_within(std::chrono::milliseconds limit) { return ended_.wait_for(limit) == std::future_status::ready; }
    // What the server said of the end (after end()).
    const std::string& detail() const { return detail_; }

private:
    int fd_ = -1, server_fd_ = -1;
    Waits waits_;
    std::string detail_;
    std::promise<void> ended_promise_;
    std::future<void> ended_;
    std::thread server_;
    Server::End end_ = Server::End::disconnected;
    PacketReader reader_;
    std::vector<Event> events_;
};

TEST(GdbServer, AnnouncesWhatItServesAndDescribesTheTarget) {
    ScriptedTarget target;
    Client gdb(target);
    const std::string supported = gdb.exchange("qSupported:multiprocess+;swbreak+;hwbreak+;xmlRegisters=arm");
    EXPECT_THAT(supported, HasSubstr("qXfer:features:read+"));
    EXPECT_THAT(supported, HasSubstr("swbreak+"));
    EXPECT_THAT(supported, HasSubstr("PacketSize="));
    EXPECT_EQ(gdb.exchange("?"), "S05");  // stopped (at reset) before anything ran
    // The description in small pieces: 'm' while more follows, 'l' for the last; the
    // reserved characters arrive escaped.
    std::string xml;
    for (std::uint32_t offset = 0;; offset += 7) {
        char request[64];
        std::snprintf(request, sizeof request, "qXfer:features:read:target.xml:%x,7", offset);
        const std::string chunk = gdb.exchange(request);
        ASSERT_FALSE(chunk.empty());
        xml += unescape_binary(chunk.substr(1)).value();
        if (chunk[0] == 'l') break;
        ASSERT_EQ(chunk[0], 'm');
    }
    EXPECT_EQ(xml, target.xml);
    EXPECT_EQ(gdb.exchange("qXfer:features:read:other.xml:0,100"), "E00");
    EXPECT_EQ(gdb.exchange("vMustReplyEmpty"), "");
    EXPECT_EQ(gdb.exchange("qNoSuchThing"), "");
}

TEST(GdbServer, ReadsAndWritesRegistersLittleEndian) {
    ScriptedTarget target;
    for (std::size_t i = 0; i < target.registers.size(); ++i) target.registers[i] = static_cast<std::uint32_t>(i);
    target.registers[15] = 0x00100718;
    target.registers[16] = 0x600000D3;
    Client gdb(target);
    const std::string all = gdb.exchange("g");
    ASSERT_EQ(all.size(), 17u * 8);
    EXPECT_EQ(all.substr(0, 16), "0000000001000000");
    EXPECT_EQ(all.substr(15 * 8, 8), "18071000");
    EXPECT_EQ(all.substr(16 * 8, 8), "d3000060");
    EXPECT_EQ(gdb.exchange("pf"), "18071000");
    EXPECT_EQ(gdb.exchange("P0=78563412"), "OK");
    EXPECT_EQ(target.registers[0], 0x12345678u);
    std::string replaced = all;
    replaced.replace(8, 8, "efbeadde");
    EXPECT_EQ(gdb.exchange("G" + replaced), "OK");
    EXPECT_EQ(target.registers[1], 0xDEADBEEFu);
    for (const char* bad : {"p11", "pzz", "P0=123", "P11=00000000", "Pnothing", "G00"}) EXPECT_EQ(gdb.exchange(bad), "E01") << bad;
}

TEST(GdbServer, MemoryReadsStopAtTheFirstUnreadableByte) {
    ScriptedTarget target;
    for (std::uint32_t i = 0; i < ScriptedTarget::kSize; ++i) target.memory[i] = static_cast<std::uint8_t>(i);
    Client gdb(target);
    struct Case {
        const char* request;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"m1000,4", "00010203"},
        {"m10fe,4", "feff"},        // only what exists
        {"m2000,4", "E0e"},         // nothing readable
        {"m1000,0", ""},
        {"m1000", "E01"},           // no length
        {"mxyz,4", "E01"},
        {"M1004,2:abcd", "OK"},
        {"M1004,2:abc", "E01"},     // odd digits
        {"M1004,3:abcd", "E01"},    // length and data disagree
        {"M2000,1:00", "E0e"},
        {"X1010,0:", "OK"},         // gdb's probe for X
        {"X1010,4:}\x03}\x04}]}\x0a", "OK"},
        {"X1010,1:}", "E01"},       // cut-off escape
    };
    for (const Case& c : cases) EXPECT_EQ(gdb.exchange(c.request), c.reply) << c.request;
    EXPECT_EQ(target.memory[4], 0xab);
    EXPECT_EQ(target.memory[5], 0xcd);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&target.memory[0x10]), 4), "#$}*");
    // Long equal runs come compressed; the client above expands them.
    EXPECT_EQ(gdb.exchange("m1080,40").substr(0, 4), "8081");
}

TEST(GdbServer, BreakpointsOfBothKindsAndWatchpointsReachTheTarget) {
    ScriptedTarget target;
    target.registers[15] = 0x1008;
    Client gdb(target);
    EXPECT_EQ(gdb.exchange("Z0,1008,4"), "OK");
    EXPECT_EQ(gdb.exchange("Z1,1008,2"), "OK");
    EXPECT_EQ(gdb.exchange("z0,1008,4"), "OK");
    EXPECT_EQ(target.breakpoints.count(0x1008), 1u) << "the hardware breakpoint is still set";
    target.next_stop = Stop{Stop::Why::breakpoint, 0, Watch::write, {}};
    EXPECT_EQ(gdb.exchange("c"), "T05hwbreak:;");
    EXPECT_EQ(gdb.exchange("z1,1008,2"), "OK");
    EXPECT_TRUE(target.breakpoints.empty());
    EXPECT_EQ(gdb.exchange("Z0,1008,4;X1,0"), "OK") << "conditions after the kind are accepted";
    EXPECT_EQ(gdb.exchange("c"), "T05swbreak:;");

    EXPECT_EQ(gdb.exchange("Z2,1010,2"), "OK");
    EXPECT_EQ(gdb.exchange("Z3,1010,2"), "OK");
    EXPECT_EQ(gdb.exchange("Z4,1010,2"), "OK");
    EXPECT_EQ(gdb.exchange("Z2,3000,4"), "E01");  // the target refuses
    EXPECT_EQ(gdb.exchange("z2,1010,2"), "OK");
    EXPECT_EQ(target.watch_calls, (std::vector<std::string>{"4112,2,0+", "4112,2,1+", "4112,2,2+", "12288,4,0+", "4112,2,0-"}));
    for (const auto& [why, reply] : std::vector<std::pair<Watch, std::string>>{
             {Watch::write, "T05watch:1011;"}, {Watch::read, "T05rwatch:1011;"}, {Watch::access, "T05awatch:1011;"}}) {
        target.next_stop = Stop{Stop::Why::watchpoint, 0x1011, why, {}};
        EXPECT_EQ(gdb.exchange("c"), reply);
    }
    EXPECT_EQ(gdb.exchange("?"), "T05awatch:1011;") << "'?' repeats the last stop";
    EXPECT_EQ(gdb.exchange("Z5,1000,4"), "") << "unknown kinds are not supported";
    EXPECT_EQ(gdb.exchange("Z0"), "E01");
    EXPECT_EQ(gdb.exchange("s"), "T05");
    EXPECT_EQ(target.registers[15], 0x100cu);
    EXPECT_EQ(gdb.exchange("s1040"), "T05") << "step from a given address";
    EXPECT_EQ(target.registers[15], 0x1044u);
}

TEST(GdbServer, AnInterruptStopsARunningTarget) {
    ScriptedTarget target;
    target.wait_for_interrupt = true;
    Client gdb(target);
    gdb.send_raw(frame("c"));
    EXPECT_EQ(gdb.next().kind, Event::Kind::ack);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gdb.send_raw("\x03");
    EXPECT_EQ(gdb.reply(), "T02");
}

TEST(GdbServer, FaultsAndTheEndAreToldOnTheConsole) {
    ScriptedTarget target;
    Client gdb(target);
    target.next_stop = Stop{Stop::Why::fault, 0, Watch::write, "data abort"};
    gdb.send_raw(frame("c"));
    EXPECT_EQ(gdb.next().kind, Event::Kind::ack);
    EXPECT_EQ(gdb.reply(), "O" + to_hex("data abort\n"));
    EXPECT_EQ(gdb.reply(), "T0b");
    target.next_stop = Stop{Stop::Why::exited, 0, Watch::write, {}};
    EXPECT_EQ(gdb.exchange("c"), "W00");
    EXPECT_TRUE(gdb.closed());
    EXPECT_EQ(gdb.end(), Server::End::exited);
}

TEST(GdbServer, AcknowledgementsResendAndAskAgain) {
    ScriptedTarget target;
    target.registers[15] = 0x1234;
    Client gdb(target);
    gdb.send_raw("$pf#00");  // corrupted on the way
    EXPECT_EQ(gdb.next().kind, Event::Kind::nack);
    EXPECT_EQ(gdb.exchange("pf"), "34120000");
    gdb.send_raw("-");  // our copy of the reply was corrupted: the same again
    EXPECT_EQ(gdb.reply(), "34120000");
    // Without acknowledgements nothing but the replies comes back.
    EXPECT_EQ(gdb.exchange("QStartNoAckMode"), "OK");
    gdb.send_raw(frame("pf"));
    const Event e = gdb.next();
    EXPECT_EQ(e.kind, Event::Kind::packet);
    EXPECT_EQ(e.payload, "34120000");
}

TEST(GdbServer, DetachAndKillEndTheSession) {
    {
        ScriptedTarget target;
        Client gdb(target);
        EXPECT_EQ(gdb.exchange("D"), "OK");
        EXPECT_TRUE(gdb.closed());
        EXPECT_EQ(gdb.end(), Server::End::detached);
    }
    {
        ScriptedTarget target;
        Client gdb(target);
        gdb.send_raw(frame("k"));
        EXPECT_EQ(gdb.next().kind, Event::Kind::ack);
        EXPECT_TRUE(gdb.closed());
        EXPECT_EQ(gdb.end(), Server::End::killed);
    }
}

TEST(GdbServer, ListensOnTheLoopbackOnly) {
    std::string error;
    const auto server = Server::listen(0, error);
    ASSERT_TRUE(server) << error;
    EXPECT_NE(server->port(), 0);
    ScriptedTarget target;
    Waits waits;
    waits.connect_ms = 10;
    EXPECT_EQ(server->serve(target, waits), Server::End::no_client) << "nobody connects: the wait ends";
}

// gdb resumes with the signal it was told of (C0b after a fault) and may name an address;
// the board has no signals, so each goes on from the PC as c and s do.
TEST(GdbServer, ResumesWithOrWithoutASignal) {
    struct Case {
        const char* request;
        bool step;
        std::uint32_t pc_before_run;  // where the target was told to go on from
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"C0b", false, 0x1008, "T0b"},
        {"C0b;1040", false, 0x1040, "T0b"},
        {"C00", false, 0x1008, "T0b"},
        {"S0b", true, 0x1008, "T05"},
        {"S05;1040", true, 0x1040, "T05"},
        {"c1040", false, 0x1040, "T0b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        ScriptedTarget target;
        target.registers[15] = 0x1008;
        target.next_stop = Stop{Stop::Why::fault, 0, Watch::write, {}};
        Client gdb(target);
        EXPECT_EQ(gdb.exchange(c.request), c.reply);
        EXPECT_EQ(target.steps, c.step ? 1 : 0);
        EXPECT_EQ(target.resumes, c.step ? 0 : 1);
        EXPECT_EQ(target.registers[15], c.pc_before_run + (c.step ? 4u : 0u));
    }
    ScriptedTarget target;
    target.registers[15] = 0x1008;
    Client gdb(target);
    for (const char* bad : {"C", "Cxy", "C100", "C0b;", "C0b;zz", "S;1040", "czz"}) EXPECT_EQ(gdb.exchange(bad), "E01") << bad;
    EXPECT_EQ(target.steps + target.resumes, 0) << "a malformed resume runs nothing";
    EXPECT_EQ(target.registers[15], 0x1008u);
    EXPECT_EQ(gdb.exchange("vCont?"), "") << "not offered: gdb resumes with c, s, C and S";
}

// A limit stops the run as a limit (SIGXCPU, with the limit's message), so that what the run
// came to can be looked at; whatever resumes it then ends the session, as the process of a
// CPU time limit would.
TEST(GdbServer, ALimitIsReportedAsOneAndTheNextResumeEndsTheRun) {
    const std::string message = "stopped after 1000 instructions (the limit) at 0x00001008";
    for (const char* resume : {"c", "C18", "s", "S18;1000"}) {
        SCOPED_TRACE(resume);
        ScriptedTarget target;
        target.registers[0] = 0x1234;
        target.next_stop = Stop{Stop::Why::limit, 0, Watch::write, message};
        Client gdb(target);
        gdb.send_raw(frame("c"));
        EXPECT_EQ(gdb.next().kind, Event::Kind::ack);
        EXPECT_EQ(gdb.reply(), "O" + to_hex(message + "\n"));
        EXPECT_EQ(gdb.reply(), "O" + to_hex("the run can go no further: continuing ends it\n"));
        EXPECT_EQ(gdb.reply(), "T18");
        EXPECT_EQ(gdb.exchange("?"), "T18");
        EXPECT_EQ(gdb.exchange("p0"), "34120000") << "the stopped state can be read";
        gdb.send_raw(frame(resume));
        EXPECT_EQ(gdb.next().kind, Event::Kind::ack);
        EXPECT_EQ(gdb.reply(), "O" + to_hex("the run ends at its limit\n"));
        EXPECT_EQ(gdb.reply(), "X18");
        EXPECT_TRUE(gdb.closed());
        EXPECT_EQ(gdb.end(), Server::End::limit);
        EXPECT_EQ(gdb.detail(), message);
        EXPECT_EQ(target.steps + target.resumes, 1) << "nothing ran past the limit";
    }
}

// A NAK asks for the last reply again: it comes again at most kMaxResends times, then the
// connection is dropped, however many NAKs follow (2,000 of them once brought 5.5 MB).
TEST(GdbServer, RefusedRepliesAreSentAgainAFewTimesThenTheConnectionIsDropped) {
    ScriptedTarget target;
    for (std::uint32_t i = 0; i < ScriptedTarget::kSize; ++i) target.memory[i] = static_cast<std::uint8_t>(i * 37);
    Client gdb(target);
    const std::string memory = gdb.exchange("m1000,100");
    ASSERT_EQ(memory.size(), 512u);
    gdb.send_raw("+-+-");  // an ACK between NAKs earns no extra copies
    gdb.send_raw(std::string(2000, '-'));
    int copies = 0;
    std::size_t bytes = 0;
    for (Event e = gdb.next(); e.payload != "<connection closed>"; e = gdb.next()) {
        ASSERT_EQ(e.kind, Event::Kind::packet);
        EXPECT_EQ(run_length_decode(e.payload).value_or(""), memory);
        ++copies;
        bytes += frame(e.payload).size();
    }
    EXPECT_EQ(copies, Server::kMaxResends);
    EXPECT_LE(bytes, 4u * 520u);
    EXPECT_EQ(gdb.end(), Server::End::dropped);
    EXPECT_THAT(gdb.detail(), HasSubstr("refused the same reply"));
}

// While the target runs gdb sends nothing but 0x03; what else comes is kept for the stop,
// up to a bound, beyond which the connection is dropped rather than the bytes hoarded.
TEST(GdbServer, WhatComesWhileTheTargetRunsIsKeptUpToABound) {
    for (const int packets : {3, 2000}) {
        SCOPED_TRACE(packets);
        ScriptedTarget target;
        target.wait_for_interrupt = true;
        Client gdb(target);
        gdb.send_raw(frame("c"));
        EXPECT_EQ(gdb.next().kind, Event::Kind::ack);
        std::string flood;
        for (int i = 0; i < packets; ++i) flood += frame("p0");
        gdb.send_raw(flood);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (packets > 256) {
            EXPECT_TRUE(gdb.closed());
            EXPECT_EQ(gdb.end(), Server::End::dropped);
            EXPECT_THAT(gdb.detail(), HasSubstr("while the target ran"));
            continue;
        }
        gdb.send_raw("\x03");
        EXPECT_EQ(gdb.reply(), "T02");
        for (int i = 0; i < packets; ++i) {
            EXPECT_EQ(gdb.next().kind, Event::Kind::ack);
            EXPECT_EQ(gdb.reply(), "00000000") << "answered after the stop";
        }
    }
}

TEST(GdbServer, WithoutAcknowledgementsANakIsIgnored) {
    ScriptedTarget target;
    target.registers[15] = 0x1234;
    Client gdb(target);
    EXPECT_EQ(gdb.exchange("QStartNoAckMode"), "OK");
    gdb.send_raw(frame("pf"));
    EXPECT_EQ(gdb.next().payload, "34120000");
    gdb.send_raw(std::string(50, '-') + frame("p0"));
    const Event e = gdb.next();
    EXPECT_EQ(e.kind, Event::Kind::packet);
    EXPECT_EQ(e.payload, "00000000") << "the next reply, no copy of the last";
}

// A debugger that stops reading: the reply that no longer fits waits Waits::send_ms, then
// the session ends instead of blocking for ever.
TEST(GdbServer, AReplyNobodyTakesEndsTheSessionAtItsTimeOut) {
    ScriptedTarget target;
    for (std::uint32_t i = 0; i < ScriptedTarget::kSize; ++i) target.memory[i] = static_cast<std::uint8_t>(i * 37);
    Waits waits;
    waits.send_ms = 300;
    Client gdb(target, waits, 4096);
    std::string requests;
    for (int i = 0; i < 2000; ++i) requests += frame("m1000,100");
    const auto start = std::chrono::steady_clock::now();
    gdb.send_raw(requests);  // and read nothing
    ASSERT_TRUE(gdb.ended_within(std::chrono::seconds(20))) << "the server waits for ever on its reply";
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_EQ(gdb.end(), Server::End::dropped);
    EXPECT_EQ(gdb.detail(), "the debugger took no reply for 0.3 s: the connection is dropped");
}

// A TCP connection to a server's port, as gdb or a port probe makes it.
class Connection {
public:
    explicit Connection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool connected() const { return connected_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool send(const std::string& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()); }
    // What arrives until the server closes the connection or `limit` passes, and whether
    // it closed.
    std::pair<std::string, bool> read_until_closed(std::chrono::milliseconds limit) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {got, false};
            char buffer[1024];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return {got, true};
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // Reads until `expected` has come (or `limit` passes); what came.
    std::string read_for(const std::string& expected, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (got_.find(expected) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[1024];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got_.append(buffer, static_cast<std::size_t>(n));
        }
        return std::exchange(got_, {});
    }

private:
    int fd_;
    bool connected_ = false;
    std::string got_;
};

const std::string kRefusal = "+" + frame("E.another debugger is attached to this emulator: one session at a time");

// The port serves one debugger. Connections that send nothing (a port probe, one that holds
// the line silent) take nothing from it; another debugger that comes while it is served,
// even while the target runs, is told so and closed.
TEST(GdbServer, OneDebuggerIsServedAndTheNextIsRefused) {
    std::string error;
    const auto server = Server::listen(0, error);
    ASSERT_TRUE(server) << error;
    ScriptedTarget target;
    target.wait_for_interrupt = true;
    std::vector<std::string> notices;
    Server::End end = Server::End::no_client;
    Waits waits;
    waits.connect_ms = 20000;
    waits.first_packet_ms = 400;
    std::thread serving([&] { end = server->serve(target, waits, [&](const std::string& line) { notices.push_back(line); }); });

    {
        Connection probe(server->port());  // connects and goes at once
        ASSERT_TRUE(probe.connected());
    }
    Connection silent(server->port());  // stays, sending nothing
    ASSERT_TRUE(silent.connected());
    Connection gdb(server->port());
    ASSERT_TRUE(gdb.connected());
    ASSERT_TRUE(gdb.send("+" + frame("?")));
    EXPECT_EQ(gdb.read_for(frame("S05"), std::chrono::seconds(10)), "+" + frame("S05"));

    // The silent one is closed at its time-out, unanswered.
    const auto [silent_got, silent_closed] = silent.read_until_closed(std::chrono::seconds(10));
    EXPECT_TRUE(silent_closed);
    EXPECT_EQ(silent_got, "");

    const std::vector<std::string> comers = {"+" + frame("qSupported:multiprocess+;swbreak+"), frame("?")};
    for (const std::string& hello : comers) {
        SCOPED_TRACE(hello);
        Connection second(server->port());
        ASSERT_TRUE(second.connected());
        ASSERT_TRUE(second.send(hello));
        const auto [got, closed] = second.read_until_closed(std::chrono::seconds(10));
        EXPECT_EQ(got, kRefusal);
        EXPECT_TRUE(closed);
    }
    // While the target runs, too.
    ASSERT_TRUE(gdb.send(frame("c")));
    EXPECT_EQ(gdb.read_for("+", std::chrono::seconds(10)), "+");
    {
        Connection third(server->port());
        ASSERT_TRUE(third.send(frame("?")));
        const auto [got, closed] = third.read_until_closed(std::chrono::seconds(10));
        EXPECT_EQ(got, kRefusal);
        EXPECT_TRUE(closed);
    }
    ASSERT_TRUE(gdb.send("\x03"));
    EXPECT_EQ(gdb.read_for(frame("T02"), std::chrono::seconds(10)), frame("T02"));
    ASSERT_TRUE(gdb.send("+" + frame("D")));
    EXPECT_EQ(gdb.read_for(frame("OK"), std::chrono::seconds(10)), "+" + frame("OK"));
    serving.join();
    EXPECT_EQ(end, Server::End::detached);
    EXPECT_EQ(notices.size(), 3u);
    for (const std::string& line : notices) EXPECT_THAT(line, HasSubstr("one session at a time"));
    EXPECT_FALSE(Connection(server->port()).connected()) << "the session over, the port is closed";
}

// Waiting for a debugger ends at Waits::connect_ms, whatever connects without sending.
TEST(GdbServer, TheWaitForADebuggerEndsAtItsTimeOut) {
    std::string error;
    const auto server = Server::listen(0, error);
    ASSERT_TRUE(server) << error;
    ScriptedTarget target;
    Waits waits;
    waits.connect_ms = 500;
    waits.first_packet_ms = 60000;
    Server::End end = Server::End::detached;
    const auto start = std::chrono::steady_clock::now();
    std::thread serving([&] { end = server->serve(target, waits); });
    Connection silent(server->port());
    ASSERT_TRUE(silent.connected());
    ASSERT_TRUE(silent.send("+++"));  // bytes, but no packet
    const auto [got, closed] = silent.read_until_closed(std::chrono::seconds(20));
    serving.join();
    EXPECT_TRUE(closed);
    EXPECT_EQ(got, "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(end, Server::End::no_client);
    EXPECT_EQ(server->detail(), "no debugger connected in 0.5 s");
}

}  // namespace
