#include "sim/emu/gdb_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace sim::emu::gdb {

namespace {

constexpr std::size_t kMaxPacket = 0x4000;  // advertised as PacketSize
// gdb's own signal numbers, which the protocol carries.
constexpr int kSigInt = 2, kSigTrap = 5, kSigSegv = 11, kSigXcpu = 24;

using Clock = std::chrono::steady_clock;

// Milliseconds from now to `deadline`, rounded up (so a wait never spins before it), 0 once
// past; -1 for no deadline.
int ms_until(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(*deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return static_cast<int>(std::min<long long>((left + 999) / 1000, 1 << 30));
}

// The nearer of two waits as poll() takes them (-1: none).
int nearer(int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

std::optional<Clock::time_point> deadline_after(int ms) {
    if (ms < 0) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(ms);
}

std::string seconds_text(int ms) {
    char text[32];
    if (ms % 1000 == 0) {
        std::snprintf(text, sizeof text, "%d s", ms / 1000);
    } else {
        std::snprintf(text, sizeof text, "%.1f s", ms / 1000.0);
    }
    return text;
}

// A file descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The connections beside the session: new ones on the listening socket, each with
// Waits::first_packet_ms to send a well-formed packet. Before the session the first that
// does becomes it; once it is served, every other that does gets an error reply (gdb shows
// it as "Remote failure reply: E.…") and is closed. One that sends nothing is closed at its
// time-out, unanswered: a port probe takes nothing from anyone.
class Lobby {
public:
    static constexpr std::size_t kMaxGuests = 8;  // beyond them a connection is closed at once
    static constexpr int kDrainMs = 2000;         // a refused debugger's time to read the refusal

    struct Chosen {
        Fd fd;
        std::string received;  // what it sent so far, its first packet among it
    };

    Lobby(int listen_fd, const Waits& waits, const std::function<void(const std::string&)>& notice)
        : listen_fd_(listen_fd), waits_(waits), notice_(notice) {}

    void start_serving() { serving_ = true; }

    // The sockets to wait on beside the session's, and for how long at most (-1: no limit).
    void add_poll_fds(std::vector<pollfd>& fds) const {
        fds.push_back({listen_fd_, POLLIN, 0});
        for (const Guest& g : guests_) fds.push_back({g.fd.get(), POLLIN, 0});
    }
    int wait_ms() const {
        int wait = -1;
        for (const Guest& g : guests_) wait = nearer(wait, ms_until(g.deadline));
        return wait;
    }

    // Takes what has arrived, without waiting. Before the session: the connection that
    // sent a packet, if one did.
    std::optional<Chosen> tick() {
        accept_new();
        std::optional<Chosen> chosen;
        std::vector<pollfd> fds;
        for (const Guest& g : guests_) fds.push_back({g.fd.get(), POLLIN, 0});
        if (!fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0) {
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].revents == 0) continue;
                if (!read(guests_[i])) guests_[i].fd.reset();
            }
        }
        for (Guest& g : guests_) {
            if (g.fd.get() < 0 || !g.sent_packet || g.refused) continue;
            if (!serving_ && !chosen) {
                chosen = Chosen{std::move(g.fd), std::move(g.received)};
            } else if (serving_) {
                refuse(g);
            }
        }
        const Clock::time_point now = Clock::now();
        std::erase_if(guests_, [&](const Guest& g) { return g.fd.get() < 0 || (g.deadline && now >= *g.deadline); });
        return chosen;
    }

private:
    struct Guest {
        Fd fd;
        std::optional<Clock::time_point> deadline;
        std::string received;
        PacketReader reader{kMaxPacket};
        bool sent_packet = false;
        bool refused = false;  // told; what it sends now is read and dropped
    };

    void accept_new() {
        while (true) {
            const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR) continue;
                return;  // none waiting (or a connection gone before it was taken)
            }
            Fd connection(fd);
            if (guests_.size() >= kMaxGuests) continue;  // closed
            const int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            Guest g;
            g.fd = std::move(connection);
            g.deadline = deadline_after(waits_.first_packet_ms);
            guests_.push_back(std::move(g));
        }
    }

    // False when the guest is done with (closed, or sent more than a packet's worth of
    // nothing valid).
    bool read(Guest& g) {
        char buffer[4096];
        const ssize_t n = ::recv(g.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
        if (n == 0) return false;
        if (g.refused) return true;
        const std::string_view bytes(buffer, static_cast<std::size_t>(n));
        g.received += bytes;
        std::vector<Event> events;
        g.reader.feed(bytes, events);
        for (const Event& e : events) g.sent_packet = g.sent_packet || e.kind == Event::Kind::packet;
        return g.sent_packet || g.received.size() <= 2 * kMaxPacket;
    }

    void refuse(Guest& g) {
        const std::string refusal =
            "+" + frame("E.another debugger is attached to this emulator: one session at a time");
        (void)::send(g.fd.get(), refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(g.fd.get(), SHUT_WR);
        g.refused = true;
        g.deadline = deadline_after(kDrainMs);
        if (notice_) notice_("gdb: refused another debugger's connection (one session at a time)");
    }

    int listen_fd_;
    const Waits& waits_;
    const std::function<void(const std::string&)>& notice_;
    bool serving_ = false;
    std::vector<Guest> guests_;
};

std::string hex_u32(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

std::string hex_byte(int value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", value & 0xFF);
    return text;
}

// A register as gdb sends it: target byte order, little-endian here.
std::string register_hex(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int b = 0; b < 4; ++b) bytes[b] = static_cast<char>(value >> (8 * b));
    return to_hex(bytes);
}

std::optional<std::uint32_t> register_from_hex(std::string_view text) {
    const std::optional<std::string> bytes = from_hex(text);
    if (!bytes || bytes->size() != 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int b = 3; b >= 0; --b) value = value << 8 | static_cast<std::uint8_t>((*bytes)[b]);
    return value;
}

// "ADDR,LENGTH" (the rest after `stop`, if any, goes to `rest`).
bool parse_address_length(std::string_view text, std::uint32_t& address, std::uint32_t& length, char stop = '\0',
                          std::string_view* rest = nullptr) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    std::string_view length_text = text.substr(comma + 1);
    if (stop != '\0') {
        const std::size_t at = length_text.find(stop);
        if (at == std::string_view::npos) return false;
        if (rest) *rest = length_text.substr(at + 1);
        length_text = length_text.substr(0, at);
    }
    const auto a = parse_hex_u32(text.substr(0, comma));
    const auto l = parse_hex_u32(length_text);
    if (!a || !l) return false;
    address = *a;
    length = *l;
    return true;
}

class Session {
public:
    static constexpr std::size_t kMaxEventsWhileRunning = 256;

    Session(int fd, Target& target, const Waits& waits, std::string* detail, Lobby* lobby, std::string_view received)
        : fd_(fd), target_(target), waits_(waits), detail_(detail), lobby_(lobby) {
        reader_.feed(received, pending_events_);
        for (Event& e : pending_events_) pending_.push_back(std::move(e));
        pending_events_.clear();
    }

    Server::End run() {
        while (true) {
            if (!next_event()) return lost();
            Event event = std::move(pending_.front());
            pending_.pop_front();
            switch (event.kind) {
                case Event::Kind::ack: break;
                case Event::Kind::nack:
                    // Without acknowledgements a '-' means nothing.
                    if (!ack_mode_ || last_reply_.empty()) break;
                    if (++resends_ > Server::kMaxResends) {
                        drop("the debugger refused the same reply " + std::to_string(resends_) +
                             " times (NAK): the connection is dropped");
                        return lost();
                    }
                    if (!send_raw(last_reply_)) return lost();
                    break;
                case Event::Kind::bad_checksum:
                    if (ack_mode_ && !send_raw("-")) return lost();
                    break;
                case Event::Kind::interrupt:
                    // Already stopped: say so again.
                    if (!reply(stop_reply_)) return lost();
                    break;
                case Event::Kind::packet: {
                    if (ack_mode_ && !send_raw("+")) return lost();
                    std::optional<Server::End> end;
                    if (!handle(event.payload, end)) return lost();
                    if (end) return *end;
                    break;
                }
            }
        }
    }

private:
    Server::End lost() const { return dropped_ ? Server::End::dropped : Server::End::disconnected; }
    bool drop(const std::string& why) {
        dropped_ = true;
        if (detail_) *detail_ = why;
        return false;
    }

    // Blocks until at least one event is queued, seeing to other connections meanwhile;
    // false when the connection ends.
    bool next_event() {
        while (pending_.empty()) {
            std::vector<pollfd> fds{{fd_, POLLIN, 0}};
            if (lobby_) lobby_->add_poll_fds(fds);
            const int ready = ::poll(fds.data(), fds.size(), lobby_ ? lobby_->wait_ms() : -1);
            if (ready < 0 && errno != EINTR) return false;
            if (lobby_) lobby_->tick();
            if (ready <= 0 || fds[0].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) return false;
            reader_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), pending_events_);
            for (Event& e : pending_events_) pending_.push_back(std::move(e));
            pending_events_.clear();
        }
        return true;
    }

    // While the target runs: has gdb sent 0x03? Other bytes wait for the stop.
    bool interrupt_arrived() {
        if (lobby_) lobby_->tick();
        while (true) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            char buffer[256];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) {
                disconnected_while_running_ = true;
                return true;  // nobody to report to: stop
            }
            reader_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), pending_events_);
            for (Event& e : pending_events_) {
                if (e.kind == Event::Kind::interrupt) {
                    interrupt_seen_ = true;
                } else {
                    pending_.push_back(std::move(e));
                }
            }
            pending_events_.clear();
            // gdb sends nothing but 0x03 while the target runs: a flood is kept no longer.
            if (pending_.size() > kMaxEventsWhileRunning) {
                drop("the debugger sent more than " + std::to_string(kMaxEventsWhileRunning) +
                     " packets and acknowledgements while the target ran: the connection is dropped");
                disconnected_while_running_ = true;
                return true;
            }
        }
        return std::exchange(interrupt_seen_, false);
    }

    // Sends all of `bytes` within Waits::send_ms, or drops the connection.
    bool send_raw(std::string_view bytes) {
        const std::optional<Clock::time_point> deadline = deadline_after(waits_.send_ms);
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                const int left = ms_until(deadline);
                if (left == 0)
                    return drop("the debugger took no reply for " + seconds_text(waits_.send_ms) +
                                ": the connection is dropped");
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, left);
                continue;
            }
            return false;
        }
        return true;
    }

    bool reply(std::string_view payload, bool compress = false) {
        last_reply_ = frame(compress ? run_length_encode(payload) : std::string(payload));
        resends_ = 0;
        return send_raw(last_reply_);
    }

    // A line on gdb's console, while the target runs.
    bool console(const std::string& text) { return reply("O" + to_hex(text + "\n")); }

    bool handle(const std::string& packet, std::optional<Server::End>& end) {
        if (packet.empty()) return reply("");
        const char command = packet[0];
        const std::string_view args = std::string_view(packet).substr(1);
        switch (command) {
            case '?': return reply(stop_reply_);
            case 'g': {
                std::string out;
                for (int i = 0; i < target_.register_count(); ++i) out += register_hex(target_.read_register(i));
                return reply(out, true);
            }
            case 'G': {
                if (args.size() != static_cast<std::size_t>(target_.register_count()) * 8) return reply("E01");
                for (int i = 0; i < target_.register_count(); ++i) {
                    const auto value = register_from_hex(args.substr(static_cast<std::size_t>(i) * 8, 8));
                    if (!value || !target_.write_register(i, *value)) return reply("E01");
                }
                return reply("OK");
            }
            case 'p': {
                const auto index = parse_hex_u32(args);
                if (!index || *index >= static_cast<std::uint32_t>(target_.register_count())) return reply("E01");
                return reply(register_hex(target_.read_register(static_cast<int>(*index))));
            }
            case 'P': {
                const std::size_t eq = args.find('=');
                if (eq == std::string_view::npos) return reply("E01");
                const auto index = parse_hex_u32(args.substr(0, eq));
                const auto value = register_from_hex(args.substr(eq + 1));
                if (!index || !value || *index >= static_cast<std::uint32_t>(target_.register_count()) ||
                    !target_.write_register(static_cast<int>(*index), *value))
                    return reply("E01");
                return reply("OK");
            }
            case 'm': {
                std::uint32_t address = 0, length = 0;
                if (!parse_address_length(args, address, length)) return reply("E01");
                if (length > kMaxPacket / 2) length = kMaxPacket / 2;
                std::vector<std::uint8_t> bytes(length);
                const std::size_t got = target_.read_memory(address, bytes.data(), length);
                if (got == 0 && length != 0) return reply("E0e");
                return reply(to_hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), got)), true);
            }
            case 'M': {
                std::uint32_t address = 0, length = 0;
                std::string_view data;
                if (!parse_address_length(args, address, length, ':', &data)) return reply("E01");
                const std::optional<std::string> bytes = from_hex(data);
                if (!bytes || bytes->size() != length) return reply("E01");
                return write_memory(address, *bytes);
            }
            case 'X': {
                std::uint32_t address = 0, length = 0;
                std::string_view data;
                if (!parse_address_length(args, address, length, ':', &data)) return reply("E01");
                const std::optional<std::string> bytes = unescape_binary(data);
                if (!bytes || bytes->size() != length) return reply("E01");
                return write_memory(address, *bytes);
            }
            case 'Z':
            case 'z': return breakpoint(command == 'Z', args);
            case 's':
            case 'c':
            case 'S':
            case 'C': {
                // c [ADDR], s [ADDR]; C SIG[;ADDR], S SIG[;ADDR]. The signal is the one gdb was
                // told of and passes back: the board has no signals to deliver, so the core
                // goes on from the PC (after a fault, it meets the fault again).
                std::optional<std::string_view> address_text;
                if (!args.empty()) address_text = args;
                if (command == 'C' || command == 'S') {
                    const std::size_t semicolon = args.find(';');
                    const auto signal = parse_hex_u32(args.substr(0, semicolon));
                    if (!signal || *signal > 0xFF) return reply("E01");
                    address_text.reset();
                    if (semicolon != std::string_view::npos) address_text = args.substr(semicolon + 1);
                }
                std::optional<std::uint32_t> address;
                if (address_text && !(address = parse_hex_u32(*address_text))) return reply("E01");
                return resume(command == 's' || command == 'S', address, end);
            }
            case 'D':
                end = Server::End::detached;
                return reply("OK");
            case 'k': end = Server::End::killed; return true;  // no reply
            case 'H': return reply("OK");                       // one thread: any is it
            case 'T': return reply("OK");
            case 'v': return v_packet(packet, end);
            case 'q':
            case 'Q': return query(packet);
            default: return reply("");
        }
    }

    bool resume(bool step, std::optional<std::uint32_t> address, std::optional<Server::End>& end) {
        if (limit_reached_) {
            // Nothing can run past the limit: the run ends here, as a process killed for
            // its CPU time would.
            end = Server::End::limit;
            return console("the run ends at its limit") && reply("X" + hex_byte(kSigXcpu));
        }
        if (address) target_.write_register(15, *address);
        const Stop stop = step ? target_.step() : target_.resume([this] { return interrupt_arrived(); });
        if (disconnected_while_running_) return false;
        return report(stop, end);
    }

    bool write_memory(std::uint32_t address, const std::string& bytes) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        return reply(target_.write_memory(address, data, bytes.size()) == bytes.size() ? "OK" : "E0e");
    }

    // Z0/Z1 (software and hardware breakpoints are the same thing on an emulator; both
    // are counted, so removing one leaves the other), Z2-Z4 watchpoints.
    bool breakpoint(bool insert, std::string_view args) {
        if (args.size() < 2 || args[1] != ',') return reply("E01");
        const char type = args[0];
        std::uint32_t address = 0, length = 0;
        if (!parse_address_length(args.substr(2), address, length, ';') &&
            !parse_address_length(args.substr(2), address, length))
            return reply("E01");
        if (type == '0' || type == '1') {
            int& count = (type == '0' ? software_ : hardware_)[address];
            if (insert) {
                ++count;
            } else if (count > 0) {
                --count;
            }
            const bool any = software_[address] > 0 || hardware_[address] > 0;
            target_.set_breakpoint(address, any);
            return reply("OK");
        }
        if (type < '2' || type > '4') return reply("");
        const Watch kind = type == '2' ? Watch::write : type == '3' ? Watch::read : Watch::access;
        return reply(target_.set_watchpoint(address, length, kind, insert) ? "OK" : "E01");
    }

    bool report(const Stop& stop, std::optional<Server::End>& end) {
        if (!stop.message.empty() && !console(stop.message)) return false;
        std::string text;
        switch (stop.why) {
            case Stop::Why::step: text = "T" + hex_byte(kSigTrap); break;
            case Stop::Why::interrupted: text = "T" + hex_byte(kSigInt); break;
            case Stop::Why::breakpoint: {
                const std::uint32_t pc = target_.read_register(15);
                text = "T" + hex_byte(kSigTrap) + (software_[pc] > 0 ? "swbreak:;" : "hwbreak:;");
                break;
            }
            case Stop::Why::watchpoint: {
                const char* name = stop.watch == Watch::write ? "watch" : stop.watch == Watch::read ? "rwatch" : "awatch";
                text = "T" + hex_byte(kSigTrap) + name + ":" + hex_u32(stop.data_address) + ";";
                break;
            }
            case Stop::Why::fault: text = "T" + hex_byte(kSigSegv); break;
            case Stop::Why::limit:
                // Stopped, so that what the run came to can be looked at; the next resume ends it.
                limit_reached_ = true;
                if (detail_) *detail_ = stop.message;
                if (!console("the run can go no further: continuing ends it")) return false;
                text = "T" + hex_byte(kSigXcpu);
                break;
            case Stop::Why::exited:
                end = Server::End::exited;
                text = "W00";
                break;
        }
        stop_reply_ = text;
        return reply(text);
    }

    bool v_packet(const std::string& packet, std::optional<Server::End>& end) {
        if (packet.rfind("vKill", 0) == 0) {
            end = Server::End::killed;
            return reply("OK");
        }
        return reply("");  // vCont, vMustReplyEmpty, ...: gdb falls back to c and s
    }

    bool query(const std::string& packet) {
        const std::string_view p = packet;
        if (p.rfind("qSupported", 0) == 0)
            return reply("PacketSize=" + hex_u32(kMaxPacket) +
                         ";qXfer:features:read+;swbreak+;hwbreak+;QStartNoAckMode+");
        if (p == "QStartNoAckMode") {
            const bool sent = reply("OK");
            ack_mode_ = false;
            return sent;
        }
        if (p.rfind("qXfer:features:read:", 0) == 0) return features(p.substr(20));
        if (p == "qAttached") return reply("1");
        if (p == "qC") return reply("QC1");
        if (p == "qfThreadInfo") return reply("m1");
        if (p == "qsThreadInfo") return reply("l");
        if (p.rfind("qSymbol", 0) == 0) return reply("OK");
        return reply("");
    }

    // qXfer:features:read:ANNEX:OFFSET,LENGTH
    bool features(std::string_view args) {
        const std::size_t colon = args.find(':');
        if (colon == std::string_view::npos) return reply("E00");
        if (args.substr(0, colon) != "target.xml") return reply("E00");
        std::uint32_t offset = 0, length = 0;
        if (!parse_address_length(args.substr(colon + 1), offset, length)) return reply("E00");
        const std::string xml = target_.description_xml();
        if (offset > xml.size()) return reply("E00");
        // Escaping can double the size: keep the reply within the packet size.
        length = std::min<std::uint32_t>(length, kMaxPacket / 2 - 2);
        const std::string chunk = xml.substr(offset, length);
        const bool last = offset + chunk.size() >= xml.size();
        return reply((last ? "l" : "m") + escape_binary(chunk));
    }

    int fd_;
    Target& target_;
    const Waits& waits_;
    std::string* detail_;
    Lobby* lobby_;
    PacketReader reader_{kMaxPacket};
    std::vector<Event> pending_events_;
    std::deque<Event> pending_;
    bool ack_mode_ = true;
    bool interrupt_seen_ = false;
    bool disconnected_while_running_ = false;
    bool dropped_ = false;         // the server ended the connection (detail_ says why)
    bool limit_reached_ = false;
    int resends_ = 0;              // of last_reply_, each asked for by a NAK (an ACK between counts none back)
    std::string last_reply_;
    std::string stop_reply_ = "S05";  // stopped at reset
    std::map<std::uint32_t, int> software_, hardware_;
};

}  // namespace

std::unique_ptr<Server> Server::listen(std::uint16_t port, std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot open a socket: ") + std::strerror(errno);
        return nullptr;
    }
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from another machine
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, static_cast<int>(Lobby::kMaxGuests)) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    // Taken without waiting: the server waits in poll(), on this and the session at once.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<Server>(new Server(fd, ntohs(address.sin_port)));
}

Server::~Server() {
    if (listen_fd_ >= 0) ::close(listen_fd_);
}

Server::End Server::serve(Target& target, const Waits& waits, const std::function<void(const std::string&)>& notice) {
    detail_.clear();
    if (listen_fd_ < 0) return End::no_client;
    End end = End::no_client;
    {
        Lobby lobby(listen_fd_, waits, notice);
        const std::optional<Clock::time_point> give_up = deadline_after(waits.connect_ms);
        std::optional<Lobby::Chosen> chosen;
        while (!(chosen = lobby.tick())) {
            const int left = ms_until(give_up);
            if (left == 0) {
                detail_ = "no debugger connected in " + seconds_text(waits.connect_ms);
                break;
            }
            std::vector<pollfd> fds;
            lobby.add_poll_fds(fds);
            ::poll(fds.data(), fds.size(), nearer(left, lobby.wait_ms()));
        }
        if (chosen) {
            lobby.start_serving();
            lobby.tick();  // refuses at once whoever sent a packet beside the chosen one
            end = Session(chosen->fd.get(), target, waits, &detail_, &lobby, chosen->received).run();
        }
    }
    // One session per server: whoever comes later finds the port closed.
    ::close(listen_fd_);
    listen_fd_ = -1;
    return end;
}

Server::End Server::serve_connection(int fd, Target& target, const Waits& waits, std::string* detail) {
    return Session(fd, target, waits, detail, nullptr, {}).run();
}

}  // namespace sim::emu::gdb
