// `text`: draws UTF-8 texts on the simulated panel and writes the screen as a PNG, through
// the Unicode text path (unicode/text.h) or, with --single-byte, the way the firmware draws
// its single-byte Persian lines (UTF-16 text, unicode2ascii into lcd_buf, tftlcd_putsf_mix),
// warning of every character that path draws differently. --explain tells, for the Unicode
// path, each character's joining form, bidirectional level and place in the visual order;
// for the single-byte path every glyph the layout drew and where.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/tft32/common/bounded_input.h"
#include "tools/tft32/common/command.h"
#include "tools/tft32/common/warnings.h"
#include "tools/tft32/common/controllers.h"
#include "demo/demo.h"
#include "board/host/host.h"
#include "sim/output/image.h"
#include "persian/layout_trace.h"
#include "lcd.h"
#include "tools/tft32/board/unicode_text.h"
#include "unicode/font.h"

namespace {

constexpr const char* kName = "tft32 text";
constexpr const char* kCommand = "text";
constexpr int kUsageError = 2;
constexpr int kFailure = 1;
// The longest text taken, argument, file or standard input. A screen holds a few thousand
// characters at most, so this leaves room for any text that can be drawn or explained, and
// keeps the memory of a run bounded whatever it is given (/dev/zero, an endless pipe).
constexpr std::size_t kMaxTextBytes = 64 * 1024;
constexpr int kScreenWidth = 320, kScreenHeight = 240;
constexpr std::uint32_t kLineFeed = 0x0A, kCarriageReturn = 0x0D;
constexpr int kCompareSplit = 124;  // --compare: the row where the Unicode path's half starts
// lcd_buf has one byte per code unit plus the terminating zero.
constexpr std::size_t kMaxCodeUnits = sizeof lcd_buf - 1;

struct Options {
    std::vector<std::string> texts;  // "-": standard input
    std::vector<std::string> files;  // -f FILE: the file's contents, after the texts
    bool single_byte = false;
    bool compare = false;  // the single-byte path in the upper half, the Unicode path below
    std::string path;
    int size = 0;  // 0: 2 for the 12x16 tables (and the single-byte path), 1 for a bitmap font
    int effect = 0;
    std::string color = "0x0000";
    std::string background = "0xFFFF";
    bool italic = false;
    std::string highlight;  // empty: off
    bool fa_digits = false;
    std::string at;         // "X,Y"; empty: the pen as at start-up
    int scale = 2;
    std::string controller = "9325";
    bool explain = false;
    unicode::Direction direction = unicode::Direction::automatic;  // --direction, the Unicode path's
    std::string font;     // --font: a name or a font file; empty: the default
    int font_pixels = 16;
    int font_bpp = 1;
};

struct UsageError {
    std::string message;
};
// An input that could not be read, or a text that could not be drawn at all: exit 1.
struct Failure {
    std::string message;
};

// A text and what messages call it: "text 2" (an argument), "standard input", or the file's name.
struct Text {
    std::string bytes;
    std::string name;
};

// "0x07FF" or "2047": an RGB565 colour.
std::optional<std::uint16_t> parse_color(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    if (*end != '\0' || end == text.c_str() + (hex ? 2 : 0) || value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<std::pair<int, int>> parse_point(const std::string& text) {
    int x = 0, y = 0, consumed = 0;
    if (std::sscanf(text.c_str(), "%d,%d%n", &x, &y, &consumed) != 2 || consumed != static_cast<int>(text.size()))
        return std::nullopt;
    return std::pair{x, y};
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF) to code points.
// A sequence cut short is reported at its lead byte, the first byte that is not a character.
std::vector<std::uint32_t> decode_utf8(const std::string& text, const std::string& name) {
    std::vector<std::uint32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    auto invalid = [&](std::size_t at, const char* why = nullptr) {
        char buf[128];
        std::snprintf(buf, sizeof buf, ": invalid UTF-8 at byte offset %zu (byte 0x%02X)%s%s", at, s[at],
                      why ? ": " : "", why ? why : "");
        return UsageError{name + buf};
    };
    for (std::size_t i = 0; i < n;) {
        const unsigned char lead = s[i];
        int extra;
        std::uint32_t cp, min;
        if (lead < 0x80) {
            extra = 0, cp = lead, min = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, min = 0x10000;
        } else {
            throw invalid(i);
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n) throw invalid(i, "the text ends inside the sequence it starts");
            if ((s[i + k] & 0xC0) != 0x80) throw invalid(i, "the sequence it starts is cut short");
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) throw invalid(i);
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The firmware breaks a line at CR and takes the byte after it (the LF of CR LF) with it.
// A lone LF, as a user types a new line, becomes CR LF; a lone CR is kept, with a warning
// that it swallows the next character.
std::vector<std::uint32_t> firmware_line_breaks(const std::vector<std::uint32_t>& points, const std::string& name) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool after_cr = i > 0 && points[i - 1] == kCarriageReturn;
        if (points[i] == kLineFeed && !after_cr) {
            out.push_back(kCarriageReturn);
        } else if (points[i] == kCarriageReturn && i + 1 < points.size() && points[i + 1] != kLineFeed) {
            tft32::warn(kCommand, name + ": CR without LF (character " + std::to_string(i + 1) +
                                      "): the firmware breaks the line and swallows the character after it");
        }
        out.push_back(points[i]);
    }
    return out;
}

// The firmware's input form: UTF-16 code units low byte first, then a zero unit.
std::vector<unsigned char> to_utf16le(const std::string& text, const std::string& name) {
    const std::vector<std::uint32_t> points = firmware_line_breaks(decode_utf8(text, name), name);
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::uint32_t cp = points[i];
        if (cp > 0xFFFF) {
            char buf[192];
            std::snprintf(buf, sizeof buf,
                          ": U+%04X (character %zu) lies outside the Basic Multilingual Plane; the firmware's "
                          "texts hold only 16-bit code units",
                          static_cast<unsigned>(cp), i + 1);
            throw UsageError{name + buf};
        }
        out.push_back(static_cast<unsigned char>(cp & 0xFF));
        out.push_back(static_cast<unsigned char>(cp >> 8));
    }
    if (points.size() > kMaxCodeUnits) {
        char buf[160];
        std::snprintf(buf, sizeof buf, " is %zu code units long; the conversion buffer lcd_buf (%zu bytes) holds at most %zu",
                      points.size(), sizeof lcd_buf, kMaxCodeUnits);
        throw UsageError{name + buf};
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

const char* form_name(persian::GlyphForm form) {
    switch (form) {
        case persian::GlyphForm::isolated: return "isolated";
        case persian::GlyphForm::initial: return "initial";
        case persian::GlyphForm::final: return "final";
        case persian::GlyphForm::medial: return "medial";
        case persian::GlyphForm::latin: return "Latin";
        case persian::GlyphForm::space: return "space";
        case persian::GlyphForm::digit: return "digit";
    }
    return "?";
}

void print_trace(const persian::GlyphTrace& t, void*) {
    std::printf("  glyph %3d  from 0x%02X  %-8s  x_font %4d  y_font %4d%s\n", t.glyph, t.source_byte,
                form_name(t.form), t.x_font, t.y_font, t.glyph >= 183 ? "  (no glyph in the font: box)" : "");
}

// Removes the trace hook however the drawing ends.
struct TraceInstalled {
    explicit TraceInstalled(bool on) {
        if (on) persian::set_glyph_trace(&print_trace, nullptr);
    }
    ~TraceInstalled() { persian::set_glyph_trace(nullptr, nullptr); }
    TraceInstalled(const TraceInstalled&) = delete;
    TraceInstalled& operator=(const TraceInstalled&) = delete;
};

Text read_text(tft32::BoundedInput input, std::string name) {
    switch (input.status) {
        case tft32::BoundedInput::Status::read: break;
        case tft32::BoundedInput::Status::too_long:
            throw UsageError{name + " is longer than " + std::to_string(kMaxTextBytes) +
                             " bytes, the most a text may hold"};
        case tft32::BoundedInput::Status::failed: throw Failure{input.error};
    }
    return {std::move(input.bytes), std::move(name)};
}

// The texts: arguments ("-" reads standard input), then files.
std::vector<Text> read_texts(const Options& options) {
    std::vector<Text> texts;
    for (const std::string& t : options.texts) {
        const std::string name = "text " + std::to_string(texts.size() + 1);
        if (t == "-") {
            texts.push_back(read_text(tft32::read_bounded(STDIN_FILENO, "standard input", kMaxTextBytes),
                                      "standard input"));
        } else if (t.size() > kMaxTextBytes) {
            throw UsageError{name + " is longer than " + std::to_string(kMaxTextBytes) + " bytes, the most a text may hold"};
        } else {
            texts.push_back({t, name});
        }
    }
    for (const std::string& path : options.files) {
        tft32::BoundedInput input = tft32::read_bounded_file(path, kMaxTextBytes);
        // A file that is not there is a wrong argument; one that cannot be read, a failure.
        if (input.status == tft32::BoundedInput::Status::failed && ::access(path.c_str(), F_OK) != 0)
            throw UsageError{"-f: " + input.error};
        texts.push_back(read_text(std::move(input), path));
    }
    if (texts.empty()) throw UsageError{"no text: give one as an argument, - for standard input, or -f FILE"};
    return texts;
}

int run(const Options& options) {
    try {
        const sim::panel::ControllerChoice choice = tft32::controller_choice(options.controller);
        const auto ink = parse_color(options.color);
        if (!ink) throw UsageError{"--color: '" + options.color + "' is no RGB565 colour (0x0000-0xFFFF)"};
        const auto paper = parse_color(options.background);
        if (!paper) throw UsageError{"--background: '" + options.background + "' is no RGB565 colour (0x0000-0xFFFF)"};
        std::optional<std::uint16_t> marker;
        if (!options.highlight.empty()) {
            marker = parse_color(options.highlight);
            if (!marker) throw UsageError{"--highlight: '" + options.highlight + "' is no RGB565 colour (0x0000-0xFFFF)"};
        }
        std::optional<std::pair<int, int>> pen;
        if (!options.at.empty()) {
            pen = parse_point(options.at);
            if (!pen) throw UsageError{"--at: '" + options.at + "' is not X,Y"};
            // The firmware would put an off-screen pen at 0 without a word: refused here, so
            // the picture is never of another place than the one asked for.
            if (pen->first < 0 || pen->first >= kScreenWidth || pen->second < 0 || pen->second >= kScreenHeight)
                throw UsageError{"--at: " + options.at + " lies off the screen (X 0-319, Y 0-239)"};
        }
        const std::vector<Text> texts = read_texts(options);
        // Every text is checked before anything is drawn.
        std::vector<std::vector<unsigned char>> utf16;
        for (const Text& t : texts) {
            if (options.single_byte || options.compare) {
                utf16.push_back(to_utf16le(t.bytes, t.name));
            } else {
                decode_utf8(t.bytes, t.name);
            }
        }

        sim::Machine machine(host_board(), choice);
        sim::CurrentMachine current(machine);
        host_bring_up();
        tftlcd_fill(*paper);
        tftlcd_set_font_color(*ink);
        tftlcd_font_effect(options.effect);
        if (options.italic) tftlcd_italic_on(); else tftlcd_italic_off();
        if (marker) {
            tftlcd_text_highlight_color(*marker);
            tftlcd_text_highlight_on();
        } else {
            tftlcd_text_highlight_off();
        }
        if (options.fa_digits) tftlcd_fa_num(); else tftlcd_en_num();
        if (pen) tftlcd_goto_xy(pen->first, pen->second);

        const unicode::TextFont* font = nullptr;
        if (!options.font.empty()) {
            std::string error;
            std::vector<std::string> wanted;  // a font file is rasterised for these texts' characters
            for (const auto& t : texts) wanted.push_back(t.bytes);
            font = tft32::text::font_named(options.font, options.font_pixels, options.font_bpp, wanted, error);
            if (!font) throw UsageError{"--font: " + error};
        }
        const unicode::TextFont& drawn_font = font != nullptr ? *font : unicode::selected_text_font();
        const int unicode_size = options.size > 0 ? options.size : drawn_font.bitmap != nullptr ? 1 : 2;
        const TraceInstalled trace(options.explain && options.single_byte);
        // A text of which nothing fits below the pen fails the run: the picture would not show it.
        const auto draw_through_unicode_path = [&] {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const std::string& bytes = texts[i].bytes;
                const int drawn = tft32::text::draw_unicode(bytes, i + 1, unicode_size, options.explain, options.direction, font);
                if (drawn == 0 && !bytes.empty()) {
                    char where[96];
                    std::snprintf(where, sizeof where, " (pen x_font %d, y_font %d, size %d)", x_font, y_font,
                                  unicode_size);
                    throw Failure{texts[i].name + ": nothing of it fits on the screen below the pen" + where};
                }
                if (drawn < static_cast<int>(bytes.size()))
                    tft32::warn(kCommand, texts[i].name + ": only its first " + std::to_string(drawn) + " of " +
                                              std::to_string(bytes.size()) + " bytes fit on the screen below the pen");
            }
        };
        if (!options.single_byte && !options.compare) draw_through_unicode_path();
        for (std::size_t i = 0; i < utf16.size(); ++i) {
            tft32::text::warn_single_byte_differences(decode_utf8(texts[i].bytes, texts[i].name), texts[i].name);
            unicode2ascii(reinterpret_cast<char*>(utf16[i].data()), lcd_buf);
            if (options.explain) {
                std::printf("text %zu: single-byte text", i + 1);
                for (const char* p = lcd_buf; *p != 0; ++p) std::printf(" %02X", static_cast<unsigned char>(*p));
                std::printf("; pen x_font %d, y_font %d\n", x_font, y_font);
            }
            tftlcd_putsf_mix(reinterpret_cast<const unsigned char*>(lcd_buf), options.size > 0 ? options.size : 2);
        }
        if (options.compare) {
            constexpr int kDivider = kCompareSplit - 4;
            tftlcd_draw_line(0, kDivider, 319, kDivider, 0x8410);
            tftlcd_goto_xy(pen ? pen->first : 0, kCompareSplit);
            draw_through_unicode_path();
        }
        if (options.explain) std::printf("pen after: x_font %d, y_font %d\n", x_font, y_font);

        tft32::finish_warnings(kCommand);
        std::string error;
        const sim::output::Image picture = sim::output::scaled(sim::output::screen_image(machine.panel()), options.scale);
        if (!sim::output::write_png(options.path, picture, error)) {
            std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
            return 1;
        }
        return 0;
    } catch (const UsageError& e) {
        tft32::finish_warnings(kCommand);
        std::fprintf(stderr, "%s: %s\n", kName, e.message.c_str());
        return kUsageError;
    } catch (const Failure& e) {
        tft32::finish_warnings(kCommand);
        std::fprintf(stderr, "%s: %s\n", kName, e.message.c_str());
        return kFailure;
    }
}

tft32::RegisterCommand registration{
    {"text", tft32::summary_of("text"),
     [](CLI::App& sub) {
         auto o = std::make_shared<Options>();
         sub.add_option("texts", o->texts,
                        "texts in UTF-8 of at most 64 KiB each, drawn one after another from the pen (- reads "
                        "standard input); for the single-byte path a new line (LF) becomes the firmware's line break "
                        "CR LF");
         sub.add_option("-f,--file", o->files, "draw the UTF-8 text of FILE too (after the texts given; at most 64 KiB)");
         sub.add_flag("--compare", o->compare,
                      "draw through both paths: the single-byte one from the pen, the Unicode one from row 124 "
                      "below a grey line");
         sub.add_flag("--single-byte", o->single_byte,
                      "draw through unicode2ascii and tftlcd_putsf_mix, and warn of what that path draws "
                      "differently");
         sub.add_option("-o,--output", o->path, "PNG file to write")->required();
         sub.add_option("--size", o->size,
                        "scale factor of the glyphs; without it 1 for a bitmap font, 2 for the 12x16 tables and the "
                        "single-byte path")->check(CLI::Range(1, 15));
         sub.add_option("--effect", o->effect, "brush effect 0-5")->capture_default_str()->check(CLI::Range(0, 5));
         sub.add_option("--color", o->color, "ink, RGB565 such as 0x07FF")->capture_default_str();
         sub.add_option("--background", o->background, "screen fill before drawing, RGB565")->capture_default_str();
         sub.add_flag("--italic", o->italic, "slant the glyphs");
         sub.add_option("--highlight", o->highlight, "paint each glyph's cell in this RGB565 colour");
         sub.add_flag("--fa-digits", o->fa_digits, "draw ASCII digits as Persian digits");
         sub.add_option("--at", o->at,
                        "place the pen first, as tftlcd_goto_xy X,Y: X 0-319 counts leftwards from the right, Y 0-239");
         sub.add_option("--scale", o->scale, "pixels per screen pixel in the PNG")->capture_default_str()->check(CLI::Range(1, 8));
         tft32::add_controller_option(sub, o->controller, tft32::ControllerUse::drawing);
         sub.add_option("--direction", o->direction,
                        "paragraph direction of the Unicode path: rtl, ltr, or auto (from the first strong "
                        "character)")
             ->transform(CLI::CheckedTransformer(
                 std::map<std::string, unicode::Direction>{{"auto", unicode::Direction::automatic},
                                                           {"ltr", unicode::Direction::left_to_right},
                                                           {"rtl", unicode::Direction::right_to_left}}))
             ->default_str("auto");
         sub.add_option("--font", o->font,
                        "the Unicode path's font: noto-16 (the default), noto-16-smooth, noto-24, noto-24-smooth, "
                        "12x16, or a .ttf, .otf or .bdf file");
         sub.add_option("--font-size", o->font_pixels, "pixels per em of a font file")->capture_default_str()
             ->check(CLI::Range(4, 120));
         sub.add_option("--font-bpp", o->font_bpp, "bits a pixel of a font file: 1, 2 or 4")->capture_default_str()
             ->check(CLI::IsMember({1, 2, 4}));
         sub.add_flag("--explain", o->explain,
                      "print each character's joining form, bidi level and visual order (with --single-byte: "
                      "every glyph drawn, its index, source byte, form and pen)");
         return std::function<int()>([o] { return run(*o); });
     }}};

}  // namespace
