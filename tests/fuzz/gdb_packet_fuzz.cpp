// Fuzzes the gdb remote protocol's framing (sim/emu/gdb_packet.h): the reader that splits
// what a debugger sends into packets, acknowledgements and interrupts, and the encodings of
// payloads (escapes, run lengths, hex).
//
// Properties checked beyond the sanitizers:
// - the reader's events do not depend on how the stream is cut into reads: the input fed in
//   random pieces gives the events of the input fed whole;
// - no packet's payload exceeds the reader's limit, and every packet event's payload has the
//   checksum the stream gave it (the reader hands on nothing it did not check);
// - any payload framed (escaped, with its checksum) and read back is that payload, once;
// - run-length encoding decodes to what it encoded, holds no '#' or '$' and only printable
//   characters; hex and hex numbers read back what they wrote;
// - the decoders take any bytes, answering nullopt or a value, never reading past them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sim/emu/gdb_packet.h"
#include "tests/fuzz/support/report.h"

namespace {

namespace gdb = sim::emu::gdb;

bool same(const std::vector<gdb::Event>& a, const std::vector<gdb::Event>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].payload != b[i].payload) return false;
    return true;
}

std::string remaining_text(FuzzedDataProvider& data) {
    const std::vector<char> bytes = data.ConsumeRemainingBytes<char>();
    return std::string(bytes.begin(), bytes.end());
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void read_stream(FuzzedDataProvider& data) {
    const std::size_t limit = data.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::string cuts = data.ConsumeRandomLengthString(64);
    const std::string stream = remaining_text(data);

    std::vector<gdb::Event> whole;
    gdb::PacketReader(limit).feed(stream, whole);

    gdb::PacketReader reader(limit);
    std::vector<gdb::Event> pieces;
    std::size_t at = 0;
    for (std::size_t i = 0; at < stream.size(); ++i) {
        const std::size_t length = cuts.empty() ? 1 : 1 + static_cast<std::uint8_t>(cuts[i % cuts.size()]) % 17;
        const std::string_view piece = std::string_view(stream).substr(at, length);
        reader.feed(piece, pieces);
        at += piece.size();
    }
    FUZZ_CHECK(same(whole, pieces), "the stream read in pieces gave %zu events, read whole %zu", pieces.size(),
               whole.size());

    const std::string lower_stream = lower(stream);
    std::size_t packets = 0;
    for (const gdb::Event& e : whole) {
        if (e.kind != gdb::Event::Kind::packet) {
            FUZZ_CHECK(e.payload.empty(), "an event other than a packet carries a payload");
            continue;
        }
        ++packets;
        FUZZ_CHECK(e.payload.size() <= limit, "a packet of %zu bytes passed the limit of %zu", e.payload.size(), limit);
        // The stream holds this payload framed with its checksum (in hex digits of either case).
        FUZZ_CHECK(lower_stream.find(lower(gdb::frame(e.payload).substr(1))) != std::string::npos,
                   "a packet whose checksum the stream did not give");
    }
    FUZZ_CHECK(packets <= stream.size() / 4 + 1, "%zu packets from %zu bytes", packets, stream.size());
}

void round_trips(FuzzedDataProvider& data) {
    const std::string payload = data.ConsumeRandomLengthString(256);
    const std::string other = remaining_text(data);

    // Framed and read back, with noise before it that holds no '$'.
    std::string noise;
    for (char c : other.substr(0, 16))
        if (c != '$') noise += c;
    std::vector<gdb::Event> events;
    gdb::PacketReader(1 << 20).feed(noise + gdb::frame(gdb::escape_binary(payload)), events);
    std::size_t packets = 0;
    for (const gdb::Event& e : events) {
        if (e.kind != gdb::Event::Kind::packet) continue;
        ++packets;
        const std::optional<std::string> back = gdb::unescape_binary(e.payload);
        FUZZ_CHECK(back && *back == payload, "an escaped payload of %zu bytes did not read back", payload.size());
    }
    FUZZ_CHECK(packets == 1, "a framed payload read back as %zu packets", packets);

    const std::string hex = gdb::to_hex(payload);
    const std::optional<std::string> bytes = gdb::from_hex(hex);
    FUZZ_CHECK(bytes && *bytes == payload, "hex of %zu bytes did not read back", payload.size());
    const std::string encoded = gdb::run_length_encode(hex + std::string(other.size() % 300, hex.empty() ? '0' : hex[0]));
    for (char c : encoded)
        FUZZ_CHECK(c != '#' && c != '$' && c >= ' ' && c <= '~', "run-length output holds the byte 0x%02X",
                   static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    const std::optional<std::string> decoded = gdb::run_length_decode(encoded);
    FUZZ_CHECK(decoded && *decoded == hex + std::string(other.size() % 300, hex.empty() ? '0' : hex[0]),
               "run-length encoding did not decode to what it encoded");

    if (payload.size() >= 4) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(payload[static_cast<std::size_t>(i)]);
        char text[16];
        std::snprintf(text, sizeof text, "%x", value);
        const std::optional<std::uint32_t> parsed = gdb::parse_hex_u32(text);
        FUZZ_CHECK(parsed && *parsed == value, "0x%x read back as another number", value);
    }

    // Any bytes into the decoders.
    (void)gdb::unescape_binary(other);
    (void)gdb::run_length_decode(other);
    (void)gdb::from_hex(other);
    (void)gdb::parse_hex_u32(other);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    if (data.ConsumeBool()) {
        read_stream(data);
    } else {
        round_trips(data);
    }
    return 0;
}
