// UTF-16LE to single-byte text: the conversion table, the low-byte rule, its collisions and
// where the text ends. Inputs sit at the very end of their own allocation, so a read past
// the terminating zero byte is caught by AddressSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lcd.h"

namespace {

enum class Ending { zero_byte, zero_unit };

// The code units low byte first, then the terminator, in an allocation of exactly that size
// (plus `offset` leading bytes, to start the text at an odd address).
struct Utf16Input {
    std::unique_ptr<unsigned char[]> storage;
    std::size_t offset;
    char* text() { return reinterpret_cast<char*>(storage.get() + offset); }
};

Utf16Input utf16(const std::vector<std::uint16_t>& units, Ending ending = Ending::zero_byte, std::size_t offset = 0) {
    const std::size_t size = offset + units.size() * 2 + (ending == Ending::zero_byte ? 1 : 2);
    Utf16Input in{std::make_unique<unsigned char[]>(size), offset};
    unsigned char* p = in.storage.get() + offset;
    for (std::uint16_t u : units) {
        *p++ = static_cast<unsigned char>(u & 0xFF);
        *p++ = static_cast<unsigned char>(u >> 8);
    }
    *p++ = 0;
    if (ending == Ending::zero_unit) *p = 0;
    return in;
}

// Converts into an output area of exactly `room` bytes (so a write past it is caught) and
// returns all of it.
std::vector<std::uint8_t> convert(char* text, std::size_t room) {
    auto out = std::make_unique<char[]>(room);
    for (std::size_t i = 0; i < room; ++i) out[i] = static_cast<char>(0xAA);
    unicode2ascii(text, out.get());
    return {out.get(), out.get() + room};
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string s;
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    return s;
}

struct Case {
    const char* what;
    std::vector<std::uint16_t> units;
    std::vector<std::uint8_t> bytes;  // expected output, terminating zero included
};

const Case kCases[] = {
    {"empty text", {}, {0x00}},
    {"the title 'be nam-e khoda'",
     {0x0628, 0x0647, 0x0020, 0x0646, 0x0627, 0x0645, 0x0020, 0x062E, 0x062F, 0x0627},
     {0xC8, 0xE5, 0x20, 0xE4, 0xC7, 0xE3, 0x20, 0xCE, 0xCF, 0xC7, 0x00}},
    {"the logo line",
     {0x0647, 0x062F, 0x0631, 0x0020, 0x0645, 0x0627, 0x0698, 0x0648, 0x0644, 0x0020, 0x0647, 0x0627, 0x06CC,
      0x0020, 0x004C, 0x0043, 0x0044, 0x0020, 0x0634, 0x0631, 0x06A9, 0x062A, 0x0020, 0x004B, 0x005A, 0x0052},
     {0xE5, 0xCF, 0xD1, 0x20, 0xE3, 0xC7, 0x8E, 0xE6, 0xE1, 0x20, 0xE5, 0xC7, 0xED, 0x20,
      0x4C, 0x43, 0x44, 0x20, 0xD4, 0xD1, 0xDF, 0xCA, 0x20, 0x4B, 0x5A, 0x52, 0x00}},
    {"ASCII passes unchanged", {0x004C, 0x0043, 0x0044}, {0x4C, 0x43, 0x44, 0x00}},
    {"ends of every table row",
     {0x0622, 0x0626, 0x0627, 0x0636, 0x0637, 0x063A, 0x0641, 0x0642, 0x0644, 0x0645, 0x0648, 0x0660, 0x0669,
      0x067E, 0x0686, 0x0698, 0x06A9, 0x06AF, 0x06CC},
     {0xC2, 0xC1, 0xC7, 0xD6, 0xD8, 0xDB, 0xDD, 0xDE, 0xE1, 0xE3, 0xE6, 0x30, 0x39, 0x81, 0x8D, 0x8E, 0xDF, 0x90,
      0xED, 0x00}},
    {"neighbours of the rows take their low byte",
     {0x0621, 0x0623, 0x0625, 0x063B, 0x0640, 0x0643, 0x0649, 0x064A, 0x065F, 0x066A, 0x067D, 0x067F, 0x06AA,
      0x06CB, 0x06CD},
     {0x21, 0x23, 0x25, 0x3B, 0x40, 0x43, 0x49, 0x4A, 0x5F, 0x6A, 0x7D, 0x7F, 0xAA, 0xCB, 0xCD, 0x00}},
    {"collisions on one byte",
     {0x0626, 0x06C1, 0x06A9, 0x06DF, 0x06CC, 0x06ED, 0x0663, 0x0033},
     {0xC1, 0xC1, 0xDF, 0xDF, 0xED, 0xED, 0x33, 0x33, 0x00}},
    {"Persian digits are not folded", {0x06F0, 0x06F3, 0x06F9}, {0xF0, 0xF3, 0xF9, 0x00}},
    {"Latin-1 lands on its own byte", {0x00C0, 0x00D6, 0x00E9}, {0xC0, 0xD6, 0xE9, 0x00}},
    {"joiners and Arabic punctuation", {0x200C, 0x200D, 0x060C, 0x061B, 0x061F}, {0x0C, 0x0D, 0x0C, 0x1B, 0x1F, 0x00}},
    {"a surrogate pair gives two bytes", {0xD83D, 0xDE01}, {0x3D, 0x01, 0x00}},
    {"a unit with a zero low byte ends the text", {0x0628, 0x0600, 0x0628}, {0xC8, 0x00}},
    {"U+0100 ends the text too", {0x0041, 0x0100, 0x0042}, {0x41, 0x00}},
};

TEST(Unicode2Ascii, ConvertsOneBytePerCodeUnitAndAZero) {
    for (const Case& c : kCases) {
        for (Ending ending : {Ending::zero_byte, Ending::zero_unit}) {
            Utf16Input in = utf16(c.units, ending);
            // Output area: exactly what the text needs; the sentinel after it must survive.
            std::vector<std::uint8_t> out = convert(in.text(), c.bytes.size() + 1);
            EXPECT_EQ(out.back(), 0xAA) << c.what << ": wrote past the terminating zero";
            out.pop_back();
            EXPECT_EQ(hex(out), hex(c.bytes)) << c.what;
        }
    }
}

TEST(Unicode2Ascii, NeedsExactlyOneBytePerUnitPlusOne) {
    // Into an area of exactly n + 1 bytes: AddressSanitizer fails the test on any write past it.
    const std::vector<std::uint16_t> units(99, 0x0628);
    Utf16Input in = utf16(units);
    const std::vector<std::uint8_t> out = convert(in.text(), 100);
    EXPECT_EQ(out[98], 0xC8);
    EXPECT_EQ(out[99], 0x00);
}

TEST(Unicode2Ascii, StartsAtAnOddAddress) {
    Utf16Input in = utf16({0x0628, 0x0041}, Ending::zero_byte, 1);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(in.text()) % 2, 1u);
    EXPECT_EQ(hex(convert(in.text(), 3)), hex({0xC8, 0x41, 0x00}));
}

TEST(Unicode2Ascii, NeverReadsTheByteAfterAZeroLowByte) {
    // A zero low byte as the allocation's last byte: reading its high byte would be a
    // heap overflow. The showcase's texts end this way, back to back.
    Utf16Input in = utf16({0x0647, 0x062F, 0x0631}, Ending::zero_byte);
    EXPECT_EQ(hex(convert(in.text(), 4)), hex({0xE5, 0xCF, 0xD1, 0x00}));
    Utf16Input only_end = utf16({}, Ending::zero_byte);
    EXPECT_EQ(hex(convert(only_end.text(), 1)), hex({0x00}));
}

TEST(Unicode2Ascii, TheWholeBasicPlaneEitherMapsByTheTableOrKeepsItsLowByte) {
    // Every unit alone: its byte is never 0 unless its low byte is, and outside the table's
    // units it is the low byte. Table units are checked above, one by one.
    auto in_table = [](std::uint16_t u) {
        return u == 0x0622 || (u >= 0x0626 && u <= 0x063A) || u == 0x0641 || u == 0x0642 ||
               (u >= 0x0644 && u <= 0x0648) || (u >= 0x0660 && u <= 0x0669) || u == 0x067E || u == 0x0686 ||
               u == 0x0698 || u == 0x06A9 || u == 0x06AF || u == 0x06CC;
    };
    unsigned char text[3] = {0, 0, 0};
    char out[2];
    for (unsigned u = 1; u <= 0xFFFF; ++u) {
        if ((u & 0xFF) == 0) continue;
        text[0] = static_cast<unsigned char>(u & 0xFF);
        text[1] = static_cast<unsigned char>(u >> 8);
        out[0] = out[1] = static_cast<char>(0xAA);
        unicode2ascii(reinterpret_cast<char*>(text), out);
        ASSERT_EQ(static_cast<unsigned char>(out[1]), 0) << std::hex << u;
        ASSERT_NE(static_cast<unsigned char>(out[0]), 0) << std::hex << u;
        if (!in_table(static_cast<std::uint16_t>(u))) {
            ASSERT_EQ(static_cast<unsigned char>(out[0]), u & 0xFF) << std::hex << u;
        }
    }
}

}  // namespace
