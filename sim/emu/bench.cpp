#include "sim/emu/bench.h"

#include <cstdio>
#include <functional>
#include <memory>

#include "sim/emu/emulator.h"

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
        // The Unicode path's bitmap font (16 px, 1 bit): transparent, then on its painted cells.
        {"bitmap font glyph", "tftlcd_font_puts",
         [](Session& s, auto&, auto& m) {
             const std::uint16_t text[] = {'W' | 'g' << 8, 0};
             return s.scratch && s.store(s.scratch, text, std::size(text)) &&
                    m("tftlcd_font_puts", {100, 100, s.scratch, 0xFFFF, 0xFFFFFFFFu});
         }},
        {"bitmap font glyph on its cell", "tftlcd_font_puts",
         [](Session& s, auto&, auto& m) {
             const std::uint16_t text[] = {'W' | 'g' << 8, 0};
             return s.scratch && s.store(s.scratch, text, std::size(text)) &&
                    m("tftlcd_font_puts", {100, 100, s.scratch, 0xFFFF, 0x001F});
         }},
        {"Persian line", "tftlcd_putsf_mix",
         [](Session& s, auto& c, auto& m) {
             const std::uint32_t text_in = s.scratch, text_out = s.scratch + 0x40;
             if (!s.scratch || !s.store(text_in, kPersianLine, std::size(kPersianLine))) return false;
             return c("unicode2ascii", {text_in, text_out}) && c("tftlcd_font_effect", {0}) &&
                    c("tftlcd_goto_xy", {64, 0}) && m("tftlcd_putsf_mix", {text_out, 1});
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

    std::string delay_error;
    report.delay_1000_ms = delay_1000_ms(board, *images.front().image, controller, delay_error);
    if (!report.delay_1000_ms && report.error.empty()) report.error = delay_error;
    return report;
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

std::string bench_json(const std::vector<BenchReport>& reports) {
    std::string out = "{\n  \"boards\": [";
    for (std::size_t b = 0; b < reports.size(); ++b) {
        const BenchReport& r = reports[b];
        out += b ? ",\n    {" : "\n    {";
        out += "\"board\": \"" + std::string(board_name(r.board)) + "\", \"core_clock_hz\": " +
               std::to_string(r.core_clock_hz) + ", \"write_cycle_cycles\": " + number(r.write_cycle_cycles()) +
               ", \"delay_ms_1000_ms\": " + (r.delay_1000_ms ? number(*r.delay_1000_ms) : std::string("null")) +
               ", \"ok\": " + (r.error.empty() ? "true" : "false") + ",\n      \"figures\": [";
        for (std::size_t i = 0; i < r.figures.size(); ++i) {
            const BenchFigure& f = r.figures[i];
            out += i ? ",\n        {" : "\n        {";
            out += "\"what\": \"" + f.what + "\", \"function\": \"" + f.function + "\", \"present\": " +
                   (f.present ? "true" : "false");
            if (f.present) out += ", \"image\": \"" + f.image + "\"";
            if (f.present) {
                const double floor = f.floor_cycles_per_pixel(r.write_cycle_cycles());
                out += ", \"pixels\": " + std::to_string(f.pixels) + ", \"write_strobes\": " +
                       std::to_string(f.write_strobes) + ", \"cycles\": " + std::to_string(f.cycles) +
                       ", \"instructions\": " + std::to_string(f.instructions) + ", \"cycles_per_pixel\": " +
                       number(f.cycles_per_pixel()) + ", \"floor_cycles_per_pixel\": " + number(floor) +
                       ", \"ratio\": " + number(floor > 0 ? f.cycles_per_pixel() / floor : 0.0) +
                       ", \"instructions_per_pixel\": " + number(f.instructions_per_pixel());
            }
            out += "}";
        }
        out += "\n      ]}";
    }
    out += "\n  ]\n}\n";
    return out;
}

}  // namespace sim::emu
