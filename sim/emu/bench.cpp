#include "sim/emu/bench.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "sim/emu/bus_timing.h"
#include "sim/emu/emulator.h"
#include "sim/output/scenes.h"

namespace sim::emu {

namespace {

// "به نام خدا", UTF-16 low byte first, ended by a zero half-word: the showcase's title line.
constexpr std::uint16_t kPersianLine[] = {0x0628, 0x0647, 0x0020, 0x0646, 0x0627, 0x0645,
                                          0x0020, 0x062E, 0x062F, 0x0627, 0x0000};
// The bitmap burst: a block of this size, its pixels in SRAM.
constexpr std::uint32_t kBitmapWidth = 64, kBitmapHeight = 48;

struct Meter {
    Machine& machine;
    Emulator& emulator;
    std::uint64_t cycles = 0, instructions = 0, pixels = 0, strobes = 0;
    void start() {
        cycles = emulator.cycles();
        instructions = emulator.instructions();
        pixels = machine.panel().counters().pixel_writes;
        strobes = emulator.bus_timing().write_strobes();
    }
    void finish(BenchFigure& f) const {
        f.cycles = emulator.cycles() - cycles;
        f.instructions = emulator.instructions() - instructions;
        f.pixels = machine.panel().counters().pixel_writes - pixels;
        f.write_strobes = emulator.bus_timing().write_strobes() - strobes;
    }
};


std::optional<double> delay_1000_ms(Board board, const ElfImage& image, panel::ControllerChoice controller,
                                    std::string& error) {
    Machine machine(board, controller);
    Options options;
    options.real_delays = true;
    const std::unique_ptr<Emulator> emulator = Emulator::create(machine, image, options, error);
    if (!emulator) return std::nullopt;
    Outcome outcome = emulator->run_to("main");
    if (outcome.ok() && board == Board::lpc17xx) outcome = emulator->call("Delay_init", {});
    if (!outcome.ok()) {
        error = "delay_ms(1000): " + outcome.message;
        return std::nullopt;
    }
    const std::uint64_t before = emulator->cycles();
    outcome = emulator->call("delay_ms", {1000});
    if (!outcome.ok()) {
        error = "delay_ms(1000): " + outcome.message;
        return std::nullopt;
    }
    return double(emulator->cycles() - before) * 1000.0 / double(machine.clock().hz());
}

}  // namespace

namespace {

// Each figure's shortest interval in `timing` into `margins` (the shortest of all kept).
void merge_margins(std::vector<TimingMargin>& margins, const BusTiming& timing) {
    for (const BusTiming::Margin& m : timing.margins()) {
        const std::string name = BusTiming::name(m.kind);
        auto known = std::find_if(margins.begin(), margins.end(), [&](const TimingMargin& t) { return t.figure == name; });
        if (known == margins.end()) {
            margins.push_back({name, m.shortest_ps, m.limit_ps});
        } else if (m.shortest_ps < known->shortest_ps) {
            known->shortest_ps = m.shortest_ps;
        }
    }
}

// The whole showcase, its pauses fast-forwarded: the drawing time of its scenes from the
// second on.
std::optional<double> showcase_drawing_ms(Board board, const ElfImage& image, panel::ControllerChoice controller,
                                          std::vector<TimingMargin>& margins, std::string& error) {
    Machine machine(board, controller);
    output::SceneRecorder recorder(machine);
    Options options;
    options.instruction_limit = 2'000'000'000;
    const std::unique_ptr<Emulator> emulator = Emulator::create(machine, image, options, error);
    if (!emulator) return std::nullopt;
    if (const Outcome outcome = emulator->run_demo(); !outcome.ok()) {
        error = "showcase: " + outcome.message;
        return std::nullopt;
    }
    merge_margins(margins, emulator->bus_timing());
    std::uint64_t ns = 0;
    for (const output::Scene& scene : recorder.scenes())
        if (scene.number >= 2) ns += scene.stats.drawing_ns;
    return double(ns) / 1e6;
}

// The paragraph example's own run up to the end of its unicode::draw_utf8 call, stopping at
// every glyph drawing call and its return.
bool measure_paragraph(Board board, const ElfImage& image, panel::ControllerChoice controller, ParagraphFigure& figure,
                       std::vector<TimingMargin>& margins, std::string& error) {
    constexpr const char* kDraw = "_ZN7unicode9draw_utf8EPKciRKNS_11TextOptionsE";
    constexpr const char* kGlyph = "_ZN7persian18draw_glyph_rows_atEPKmiiiib";
    const std::optional<std::uint32_t> draw = image.address_of(kDraw), glyph = image.address_of(kGlyph);
    if (!draw || !glyph) {
        error = "the image has no unicode::draw_utf8 or persian::draw_glyph_rows_at";
        return false;
    }
    Machine machine(board, controller);
    const std::unique_ptr<Emulator> emulator = Emulator::create(machine, image, Options{}, error);
    if (!emulator) return false;
    const std::uint32_t draw_at = *draw & ~1u, glyph_at = *glyph & ~1u;
    constexpr int kPc = 15, kLr = 14;
    const auto continue_to_stop = [&]() {
        const DebugStop stop = emulator->debug_continue([] { return false; });
        if (stop.why != DebugStop::Why::breakpoint) error = "stopped before the paragraph was drawn: " + stop.message;
        return stop.why == DebugStop::Why::breakpoint;
    };
    emulator->set_breakpoint(draw_at, true);
    if (!continue_to_stop()) return false;
    emulator->set_breakpoint(draw_at, false);
    // The text's code points: every byte that does not continue a UTF-8 sequence.
    const std::uint32_t text = emulator->debug_register(0), length = emulator->debug_register(1);
    std::vector<std::uint8_t> bytes(length);
    if (emulator->debug_read(text, bytes.data(), bytes.size()) != bytes.size()) {
        error = "cannot read the paragraph's text";
        return false;
    }
    figure.characters = static_cast<std::uint64_t>(std::count_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return (b & 0xC0) != 0x80; }));
    const std::uint32_t returns_to = emulator->debug_register(kLr) & ~1u;
    const std::uint64_t start = emulator->cycles();
    emulator->set_breakpoint(returns_to, true);
    emulator->set_breakpoint(glyph_at, true);
    std::uint64_t glyph_entered = 0;
    std::uint32_t glyph_returns_to = 0;
    for (;;) {
        if (emulator->debug_step().why == DebugStop::Why::fault || !continue_to_stop()) return false;
        const std::uint32_t pc = emulator->debug_register(kPc);
        if (pc == returns_to) break;
        if (pc == glyph_at) {
            // Ink: any of a row's twelve column bits (rows 0-15 of r0), a null glyph the box.
            const std::uint32_t rows = emulator->debug_register(0);
            bool ink = rows == 0;
            for (std::uint32_t r = 0; r < 16 && rows != 0 && !ink; ++r) {
                const std::optional<std::uint32_t> row = emulator->read_u32(rows + 4 * r);
                ink = row && (*row & 0xFFFu) != 0;
            }
            ++figure.glyphs;
            if (ink) ++figure.inked_glyphs;
            glyph_entered = emulator->cycles();
            if (glyph_returns_to != 0) emulator->set_breakpoint(glyph_returns_to, false);
            glyph_returns_to = emulator->debug_register(kLr) & ~1u;
            emulator->set_breakpoint(glyph_returns_to, true);
        } else if (pc == glyph_returns_to) {
            figure.glyph_cycles += emulator->cycles() - glyph_entered;
        }
    }
    figure.cycles = emulator->cycles() - start;
    figure.present = true;
    merge_margins(margins, emulator->bus_timing());
    return true;
}

using Call = std::function<bool(const char*, std::initializer_list<std::uint32_t>)>;

// One image on a machine of its own, run to main with the controller brought up; the
// first failure is kept in `error`.
struct Session {
    Machine machine;
    std::unique_ptr<Emulator> emulator;
    std::uint32_t scratch = 0;  // free SRAM for the calls' inputs, 0 if the image has none
    std::string error;

    Session(Board board, const ElfImage& image, panel::ControllerChoice controller) : machine(board, controller) {
        emulator = Emulator::create(machine, image, Options{}, error);
        if (!emulator) return;
        if (const Outcome o = emulator->run_to("main"); !o.ok()) {
            error = "start-up: " + o.message;
            return;
        }
        if (board == Board::lpc17xx && !call("Delay_init", {})) return;
        if (!call("LCD_Init", {})) return;
        // Free SRAM above the image's zeroed data (no heap, the stacks lie below it) for the
        // inputs the calls read: the bitmap, the Persian line and its converted form.
        const std::optional<std::uint32_t> bss_end = image.address_of("__bss_end__");
        scratch = bss_end ? (*bss_end + 0xFFu) & ~0xFFu : 0;
    }
    bool ok() const { return emulator && error.empty(); }
    bool call(const char* what, std::initializer_list<std::uint32_t> args) {
        const Outcome outcome = emulator->call(what, args);
        if (!outcome.ok() && error.empty()) error = std::string(what) + ": " + outcome.message;
        return outcome.ok();
    }
    bool store(std::uint32_t address, const std::uint16_t* halves, std::size_t count) {
        for (std::size_t i = 0; i < count; i += 2) {
            const std::uint32_t word = halves[i] | (i + 1 < count ? std::uint32_t{halves[i + 1]} << 16 : 0u);
            if (!emulator->write_u32(address + 2 * static_cast<std::uint32_t>(i), word)) return false;
        }
        return true;
    }
};

}  // namespace

BenchReport run_bench(Board board, const std::vector<BenchImage>& images, panel::ControllerChoice controller) {
    BenchReport report;
    report.board = board;
    report.core_clock_hz = board_core_clock_hz(board);
    if (images.empty() || images.front().image == nullptr) {
        report.error = "no image";
        return report;
    }
    // A session per image, started when an operation first needs it.
    std::vector<std::unique_ptr<Session>> sessions(images.size());
    auto session_for = [&](std::size_t i) -> Session* {
        if (!sessions[i]) sessions[i] = std::make_unique<Session>(board, *images[i].image, controller);
        if (!sessions[i]->ok()) {
            if (report.error.empty()) report.error = images[i].label + ": " + sessions[i]->error;
            return nullptr;
        }
        return sessions[i].get();
    };

    using Run = std::function<bool(Session&, const Call& call, const Call& measure)>;
    struct Operation {
        const char* what;
        const char* function;
        Run run;  // sets up (unmeasured) through `call`, then measures through `measure`
    };
    const std::vector<Operation> operations = {
        {"LCD_Clear", "LCD_Clear", [](Session&, auto&, auto& m) { return m("LCD_Clear", {0x1234}); }},
        {"LCD_Fill", "LCD_Fill", [](Session&, auto&, auto& m) { return m("LCD_Fill", {20, 40, 219, 279, 0x07E0}); }},
        {"bitmap burst", "LCD_Bitmap",
         [](Session& s, auto&, auto& m) {
             std::vector<std::uint16_t> pixels(kBitmapWidth * kBitmapHeight);
             for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint16_t>(i * 0x0841u);
             const std::uint32_t bitmap = s.scratch + 0x100;
             if (!s.scratch || !s.store(bitmap, pixels.data(), pixels.size())) return false;
             return m("LCD_Bitmap", {40, 40, kBitmapWidth, kBitmapHeight, bitmap});
         }},
        // The image call of an application's own pictures (examples/picture has it), the same
        // block upright in screen coordinates.
        {"image burst", "tftlcd_draw_image",
         [](Session& s, auto&, auto& m) {
             std::vector<std::uint16_t> pixels(kBitmapWidth * kBitmapHeight);
             for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint16_t>(i * 0x0841u);
             const std::uint32_t image = s.scratch + 0x100;
             if (!s.scratch || !s.store(image, pixels.data(), pixels.size())) return false;
             return m("tftlcd_draw_image", {40, 40, kBitmapWidth, kBitmapHeight, image});
         }},
        {"bar graph", "LCD_Bargraph", [](Session&, auto&, auto& m) { return m("LCD_Bargraph", {40, 100, 200, 24, 512}); }},
        {"single pixel", "tftlcd_write_pixel",
         [](Session&, auto&, auto& m) {
             for (std::uint32_t i = 0; i < 64; ++i)
                 if (!m("tftlcd_write_pixel", {10 + i * 4, 20 + i * 3, 0xF800})) return false;
             return true;
         }},
        {"line", "tftlcd_draw_line",
         [](Session&, auto&, auto& m) { return m("tftlcd_draw_line", {10, 10, 200, 150, 0x001F}); }},
        {"filled circle", "tftlcd_draw_circle",
         [](Session&, auto&, auto& m) { return m("tftlcd_draw_circle", {120, 110, 60, 1, 0x07FF}); }},
        {"rounded rectangle", "tftlcd_draw_round_rectangle",
         [](Session&, auto&, auto& m) { return m("tftlcd_draw_round_rectangle", {20, 30, 299, 209, 30, 1, 0xF81F}); }},
        {"filled ellipse", "tftlcd_draw_elliptic",
         [](Session&, auto&, auto& m) { return m("tftlcd_draw_elliptic", {160, 120, 120, 80, 1, 0xFFE0}); }},
        // Effect 0 draws each ink pixel as a size x size block, so the size shows in the count.
        {"Latin glyph, size 1", "tftlcd_put_bold_char",
         [](Session&, auto& c, auto& m) {
             return c("tftlcd_set_font_color", {0xFFFF}) && c("tftlcd_font_effect", {0}) &&
                    c("tftlcd_goto_xy", {100, 100}) && m("tftlcd_put_bold_char", {'W', 1});
         }},
        {"Latin glyph, size 3", "tftlcd_put_bold_char",
         [](Session&, auto& c, auto& m) {
             return c("tftlcd_set_font_color", {0xFFFF}) && c("tftlcd_font_effect", {0}) &&
                    c("tftlcd_goto_xy", {100, 100}) && m("tftlcd_put_bold_char", {'W', 3});
         }},
        {"Persian line", "tftlcd_putsf_mix",
         [](Session& s, auto& c, auto& m) {
             const std::uint32_t text_in = s.scratch, text_out = s.scratch + 0x40;
             if (!s.scratch || !s.store(text_in, kPersianLine, std::size(kPersianLine))) return false;
             return c("unicode2ascii", {text_in, text_out}) && c("tftlcd_font_effect", {0}) &&
                    c("tftlcd_goto_xy", {64, 0}) && m("tftlcd_putsf_mix", {text_out, 1});
         }},
        // The highlight paints every cell pixel the ink leaves: pixels here are cell pixels.
        // It stays on in its session: nothing measured after it there.
        {"highlighted glyph", "tftlcd_text_highlight_on",
         [](Session&, auto& c, auto& m) {
             return c("tftlcd_set_font_color", {0x0000}) && c("tftlcd_font_effect", {0}) &&
                    c("tftlcd_text_highlight_color", {0xFFE0}) && c("tftlcd_text_highlight_on", {}) &&
                    c("tftlcd_goto_xy", {100, 100}) && m("tftlcd_put_bold_char", {'W', 2});
         }},
    };
    for (const Operation& op : operations) {
        BenchFigure figure{op.what, op.function, false, {}};
        std::size_t which = 0;
        while (which < images.size() && !images[which].image->address_of(op.function)) ++which;
        figure.present = which < images.size();
        if (figure.present) {
            figure.image = images[which].label;
            Session* session = session_for(which);
            if (!session) {
                report.figures.push_back(figure);
                return report;
            }
            Meter meter{session->machine, *session->emulator};
            bool measuring = false;
            const Call call = [&](const char* what, std::initializer_list<std::uint32_t> args) {
                return session->call(what, args);
            };
            const Call measured = [&](const char* what, std::initializer_list<std::uint32_t> args) {
                if (!measuring) meter.start();  // from the first measured call of the operation
                measuring = true;
                return session->call(what, args);
            };
            const bool ok = op.run(*session, call, measured);
            meter.finish(figure);
            if (!ok) {
                if (report.error.empty()) report.error = session->error.empty() ? std::string(op.what) + ": its set-up failed" : session->error;
                report.figures.push_back(figure);
                return report;
            }
        }
        report.figures.push_back(figure);
    }

    for (const std::unique_ptr<Session>& session : sessions)
        if (session && session->ok()) merge_margins(report.margins, session->emulator->bus_timing());

    std::string delay_error;
    report.delay_1000_ms = delay_1000_ms(board, *images.front().image, controller, delay_error);
    if (!report.delay_1000_ms && report.error.empty()) report.error = delay_error;

    if (images.front().label == "showcase") {
        std::string error;
        report.showcase_drawing_ms = showcase_drawing_ms(board, *images.front().image, controller, report.margins, error);
        if (!report.showcase_drawing_ms && report.error.empty()) report.error = error;
    }
    for (const BenchImage& image : images) {
        if (image.label != "paragraph" || image.image == nullptr) continue;
        std::string error;
        if (!measure_paragraph(board, *image.image, controller, report.paragraph, report.margins, error) &&
            report.error.empty())
            report.error = "paragraph: " + error;
    }
    return report;
}

unsigned BenchReport::strobe_floor_cycles() const {
    const BusTimingLimits limits;
    // Whole cycles of `ps` at the core clock, rounded up.
    const auto whole = [this](std::uint64_t ps) {
        const unsigned __int128 product = static_cast<unsigned __int128>(ps) * core_clock_hz;
        constexpr std::uint64_t kPsPerSecond = 1'000'000'000'000ull;
        return static_cast<unsigned>((product + kPsPerSecond - 1) / kPsPerSecond);
    };
    return std::max(whole(limits.write_cycle), whole(limits.write_low) + whole(limits.write_high));
}

std::optional<TimingMargin> BenchReport::smallest_margin() const {
    if (margins.empty()) return std::nullopt;
    return *std::min_element(margins.begin(), margins.end(),
                             [](const TimingMargin& a, const TimingMargin& b) { return a.fraction() < b.fraction(); });
}

const BenchFigure* BenchReport::figure(const std::string& what) const {
    for (const BenchFigure& f : figures)
        if (f.what == what && f.present) return &f;
    return nullptr;
}

namespace {

// Six decimals: a reader that rounds a figure again (the table shows two) gets the table's
// digits, not those of a value already rounded once.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

}  // namespace

std::vector<BenchTarget> bench_targets(const BenchReport& r) {
    const double floor = r.strobe_floor_cycles();
    std::vector<BenchTarget> out;
    // Cycles per pixel of an operation over `strobes` whole-cycle floors.
    const auto ratio = [&](const char* figure, const char* what, double strobes, double bound) {
        BenchTarget t{figure, false, 0.0, bound, false, "x"};
        if (const BenchFigure* f = r.figure(what); f && f->pixels && floor > 0) {
            t.measured = true;
            t.value = f->cycles_per_pixel() / (strobes * floor);
        }
        out.push_back(t);
    };
    ratio("LCD_Clear / floor", "LCD_Clear", 1, 1.1);
    ratio("LCD_Fill / floor", "LCD_Fill", 1, 1.1);
    ratio("bitmap burst / floor", "bitmap burst", 1, 2.0);
    ratio("single pixel / six strobes at the floor", "single pixel", 6, 4.0);
    ratio("filled circle, per covered pixel / floor", "filled circle", 1, 2.5);
    ratio("rounded rectangle, per covered pixel / floor", "rounded rectangle", 1, 2.5);
    ratio("filled ellipse, per covered pixel / floor", "filled ellipse", 1, 2.5);
    ratio("highlighted glyph, per cell pixel / floor", "highlighted glyph", 1, 4.0);
    out.push_back({"Unicode paragraph at size 2, cycles per inked glyph", r.paragraph.present && r.paragraph.inked_glyphs,
                   r.paragraph.cycles_per_inked_glyph(), 10000.0, false, "cycles"});
    out.push_back({"showcase drawing time, scene 2 onwards", r.showcase_drawing_ms.has_value(),
                   r.showcase_drawing_ms.value_or(0.0), r.board == Board::sam7x ? 200.0 : 120.0, false, "ms"});
    const std::optional<TimingMargin> smallest = r.smallest_margin();
    out.push_back({"smallest margin over a datasheet minimum" + (smallest ? " (" + smallest->figure + ")" : std::string()),
                   smallest.has_value(), smallest ? smallest->fraction() * 100.0 : 0.0, 10.0, true, "%"});
    return out;
}

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string bench_json(const std::vector<BenchReport>& reports) {
    std::string out = "{\n  \"boards\": [";
    for (std::size_t b = 0; b < reports.size(); ++b) {
        const BenchReport& r = reports[b];
        const double strobe_floor = r.strobe_floor_cycles();
        out += b ? ",\n    {" : "\n    {";
        out += "\"board\": \"" + std::string(board_name(r.board)) + "\", \"core_clock_hz\": " +
               std::to_string(r.core_clock_hz) + ", \"write_cycle_cycles\": " + number(r.write_cycle_cycles()) +
               ", \"strobe_floor_cycles\": " + std::to_string(r.strobe_floor_cycles()) +
               ", \"delay_ms_1000_ms\": " + (r.delay_1000_ms ? number(*r.delay_1000_ms) : std::string("null")) +
               ", \"showcase_drawing_ms\": " + (r.showcase_drawing_ms ? number(*r.showcase_drawing_ms) : std::string("null")) +
               ", \"ok\": " + (r.error.empty() ? "true" : "false") + ",\n      \"figures\": [";
        for (std::size_t i = 0; i < r.figures.size(); ++i) {
            const BenchFigure& f = r.figures[i];
            out += i ? ",\n        {" : "\n        {";
            out += "\"what\": \"" + f.what + "\", \"function\": \"" + f.function + "\", \"present\": " +
                   (f.present ? "true" : "false");
            if (f.present) out += ", \"image\": \"" + f.image + "\"";
            if (f.present) {
                const double floor = f.floor_cycles_per_pixel(strobe_floor);
                out += ", \"pixels\": " + std::to_string(f.pixels) + ", \"write_strobes\": " +
                       std::to_string(f.write_strobes) + ", \"cycles\": " + std::to_string(f.cycles) +
                       ", \"instructions\": " + std::to_string(f.instructions) + ", \"cycles_per_pixel\": " +
                       number(f.cycles_per_pixel()) + ", \"floor_cycles_per_pixel\": " + number(floor) +
                       ", \"ratio\": " + number(floor > 0 ? f.cycles_per_pixel() / floor : 0.0) +
                       ", \"instructions_per_pixel\": " + number(f.instructions_per_pixel());
            }
            out += "}";
        }
        const ParagraphFigure& p = r.paragraph;
        out += "\n      ],\n      \"paragraph\": {\"present\": " + std::string(p.present ? "true" : "false");
        if (p.present)
            out += ", \"cycles\": " + std::to_string(p.cycles) + ", \"glyph_cycles\": " + std::to_string(p.glyph_cycles) +
                   ", \"glyphs\": " + std::to_string(p.glyphs) + ", \"inked_glyphs\": " + std::to_string(p.inked_glyphs) +
                   ", \"characters\": " + std::to_string(p.characters) + ", \"cycles_per_inked_glyph\": " +
                   number(p.cycles_per_inked_glyph()) + ", \"layout_cycles_per_character\": " +
                   number(p.layout_cycles_per_character());
        out += "},\n      \"margins\": [";
        for (std::size_t i = 0; i < r.margins.size(); ++i) {
            const TimingMargin& m = r.margins[i];
            out += std::string(i ? ", " : "") + "{\"figure\": " + quoted(m.figure) + ", \"shortest_ps\": " +
                   std::to_string(m.shortest_ps) + ", \"limit_ps\": " + std::to_string(m.limit_ps) +
                   ", \"margin\": " + number(m.fraction()) + "}";
        }
        out += "],\n      \"targets\": [";
        const std::vector<BenchTarget> targets = bench_targets(r);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const BenchTarget& t = targets[i];
            out += std::string(i ? ",\n        " : "\n        ") + "{\"figure\": " + quoted(t.figure) +
                   ", \"measured\": " + (t.measured ? "true" : "false") + ", \"value\": " + number(t.value) +
                   ", \"bound\": " + number(t.bound) + ", \"at_least\": " + (t.at_least ? "true" : "false") +
                   ", \"unit\": " + quoted(t.unit) + ", \"met\": " + (t.met() ? "true" : "false") + "}";
        }
        out += "\n      ]}";
    }
    out += "\n  ]\n}\n";
    return out;
}

std::string bench_target_table(const std::vector<BenchReport>& reports) {
    std::vector<std::vector<BenchTarget>> per_board;
    for (const BenchReport& r : reports) per_board.push_back(bench_targets(r));
    if (per_board.empty()) return {};
    const auto cell = [](const BenchTarget& t) {
        char text[64];
        const char* unit = t.unit == "x" ? "x" : t.unit == "%" ? " %" : t.unit == "ms" ? " ms" : "";
        char bound[24];
        std::snprintf(bound, sizeof bound, "%s %.6g%s", t.at_least ? ">=" : "<=", t.bound, unit);
        if (!t.measured) {
            std::snprintf(text, sizeof text, "%-9s %-11s --", "absent", bound);
        } else {
            std::snprintf(text, sizeof text, "%-9.*f %-11s %s", t.unit == "cycles" ? 0 : 2, t.value, bound,
                          t.met() ? "met" : "NOT MET");
        }
        return std::string(text);
    };
    char title[64];
    std::snprintf(title, sizeof title, "%-54s", "targets");
    std::string out = title;
    for (const BenchReport& r : reports) {
        char head[48];
        std::snprintf(head, sizeof head, " | %-38s", board_name(r.board));
        out += head;
    }
    out += "\n";
    for (std::size_t i = 0; i < per_board.front().size(); ++i) {
        std::string figure = per_board.front()[i].figure;
        // The margin's figure name differs per board: the row keeps the common words.
        if (const std::size_t open = figure.find(" ("); open != std::string::npos) figure.resize(open);
        char name[64];
        std::snprintf(name, sizeof name, "  %-52s", figure.c_str());
        out += name;
        for (const std::vector<BenchTarget>& targets : per_board) {
            std::string text = i < targets.size() ? cell(targets[i]) : std::string();
            if (i < targets.size() && targets[i].figure.find(" (") != std::string::npos)
                text += targets[i].figure.substr(targets[i].figure.find(" ("));
            char padded[96];
            std::snprintf(padded, sizeof padded, " | %-38s", text.c_str());
            out += padded;
        }
        out += "\n";
    }
    return out;
}

}  // namespace sim::emu
