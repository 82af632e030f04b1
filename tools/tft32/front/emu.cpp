// `tft32 emu`: the real firmware image of a board, run instruction by instruction on the
// emulator with the simulated panel; one PNG a scene, as the host runner writes them.
// `tft32 emu bench`: cycles per pixel of the image's drawing operations, also as bench.json.
#if defined(TFT32_HAVE_EMU)

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "sim/output/animation.h"
#include "tools/tft32/common/run_commands.h"
#include "sim/emu/bench.h"
#include "tools/tft32/common/command.h"
#include "sim/output/contact_sheet.h"
#include "tools/tft32/common/controllers.h"
#include "demo/scene_names.h"
#include "sim/emu/elf_image.h"
#include "sim/output/output_file.h"
#include "tools/tft32/front/emulated_demo.h"
#include "sim/emu/emulator.h"
#include "sim/emu/stack_guard.h"
#include "sim/emu/gdb_server.h"
#include "sim/emu/gdb_target.h"
#include "sim/output/scenes.h"
#include "sim/emu/vcd_trace.h"

namespace {

struct Options : tft32::EmulatedDemo {
    std::vector<std::string> bench_boards{"sam7x", "lpc17xx"};
    std::string bench_json = "bench.json";
    CLI::App* bench = nullptr;
};

// The image the presets build: build/<board>/tft32_<board>.elf under the working folder,
// else beside the build tree this program lives in (build/<preset>/tools/tft32/), else
// where make install puts it.
std::string default_elf(const std::string& board, const std::string& stem = "tft32_") {
    const std::string relative = "build/" + board + "/" + stem + board + ".elf";
    if (std::filesystem::exists(relative)) return relative;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = self.parent_path() / "../../.." / board / (stem + board + ".elf");
        if (std::filesystem::exists(beside)) return beside.lexically_normal().string();
        // Installed (make install): PREFIX/bin/tft32 and PREFIX/share/tft32/tft32_<board>.elf.
        const std::filesystem::path installed = self.parent_path() / "../share/tft32" / (stem + board + ".elf");
        if (std::filesystem::exists(installed)) return installed.lexically_normal().string();
    }
    return relative;
}

bool load_image(const std::string& command, const std::string& board, const std::string& elf,
                std::optional<sim::emu::ElfImage>& image) {
    const std::string path = elf.empty() ? default_elf(board) : elf;
    std::string error;
    image = sim::emu::ElfImage::load(path, error);
    if (!image) {
        tft32::report(command, error + (elf.empty() ? " (build the images first: make images)" : ""));
        return false;
    }
    return true;
}

// One end of the trace window: a scene number or a virtual time ("250ms").
struct TracePoint {
    bool is_scene = true;
    std::uint64_t value = 0;  // scene number (from 1), or milliseconds
};

std::optional<TracePoint> parse_trace_point(std::string text) {
    TracePoint point;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "ms") == 0) {
        point.is_scene = false;
        text.resize(text.size() - 2);
    }
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    point.value = std::stoull(text);
    if (point.is_scene && point.value == 0) return std::nullopt;
    return point;
}

// Which stretch of the run the trace holds: from the start of a scene's drawing (the end of
// the previous scene's pause) or a virtual time, to a scene's capture or a virtual time.
class TraceWindow {
public:
    std::optional<TracePoint> from, to;

    // Parses the options; returns the reason if they do not make a window.
    std::string parse(const tft32::EmulatedDemo& o) {
        if (o.trace.empty()) {
            for (const std::string* given : {&o.trace_from, &o.trace_to, &o.trace_scenes})
                if (!given->empty()) return "--trace-from, --trace-to and --trace-scenes need --trace FILE";
            if (o.trace_glitches || o.trace_vector) return "--trace-glitches and --trace-vector need --trace FILE";
            return {};
        }
        std::string from_text = o.trace_from, to_text = o.trace_to;
        if (!o.trace_scenes.empty()) {
            if (!from_text.empty() || !to_text.empty()) return "--trace-scenes is --trace-from and --trace-to at once: give one or the other";
            const std::size_t dash = o.trace_scenes.find('-');
            from_text = o.trace_scenes.substr(0, dash);
            to_text = dash == std::string::npos ? from_text : o.trace_scenes.substr(dash + 1);
            if (from_text.find("ms") != std::string::npos || to_text.find("ms") != std::string::npos)
                return "--trace-scenes: '" + o.trace_scenes + "' is no range of scene numbers such as 1-3";
        }
        if (!from_text.empty() && !(from = parse_trace_point(from_text)))
            return "trace window: '" + from_text + "' is neither a scene number (from 1) nor a time such as 250ms";
        if (!to_text.empty() && !(to = parse_trace_point(to_text)))
            return "trace window: '" + to_text + "' is neither a scene number (from 1) nor a time such as 250ms";
        if (from && to && from->is_scene == to->is_scene && from->value > to->value)
            return "trace window: it ends (" + to_text + ") before it begins (" + from_text + ")";
        return {};
    }

    // A scene was captured at `cycle`; its pause lasts `pause_cycles`.
    void scene_captured(std::uint64_t cycle, std::uint64_t pause_cycles) {
        ++scenes_;
        if (from && from->is_scene && scenes_ == from->value - 1) start_cycle_ = cycle + pause_cycles;
    }

    bool contains(std::uint64_t cycle, std::uint32_t hz) const {
        const auto ms_cycle = [hz](std::uint64_t ms) { return ms * hz / 1000u; };
        if (from) {
            if (from->is_scene && (scenes_ + 1 < from->value || cycle < start_cycle_)) return false;
            if (!from->is_scene && cycle < ms_cycle(from->value)) return false;
        }
        if (to) {
            if (to->is_scene && scenes_ >= to->value) return false;
            if (!to->is_scene && cycle > ms_cycle(to->value)) return false;
        }
        return true;
    }

private:
    std::uint64_t scenes_ = 0;
    std::uint64_t start_cycle_ = 0;
};

double ms(std::uint64_t ns) { return static_cast<double>(ns) / 1e6; }

// The stack line of each stack: what it used, or that it overflowed (then the paint says
// nothing about free space).
std::string stack_line(const sim::emu::StackUse& s, const std::optional<sim::emu::StackOverflow>& overflow) {
    if (overflow && overflow->stack == s.name)
        return "stack " + s.name + ": overflowed, " + std::to_string(s.size()) + " bytes were not enough";
    return "stack " + s.name + ": " + std::to_string(s.used) + " of " + std::to_string(s.size()) + " bytes used" +
           (s.used >= s.size() && s.size() != 0 ? " (full: it may have overflowed)" : "");
}

void print_summary(sim::emu::Emulator& emulator, const std::optional<sim::emu::StackOverflow>& overflow,
                   std::FILE* out) {
    for (const sim::emu::StackUse& s : emulator.stack_usage()) std::fprintf(out, "  %s\n", stack_line(s, overflow).c_str());
    const auto violations = emulator.bus_timing().violations();
    std::fprintf(out, "  bus timing: %llu write strobes, %llu read strobes, %s\n",
                 static_cast<unsigned long long>(emulator.bus_timing().write_strobes()),
                 static_cast<unsigned long long>(emulator.bus_timing().read_strobes()),
                 violations.empty() ? "no violations" : "violations:");
    for (const auto& v : violations)
        std::fprintf(out, "    %-40s %8llu times, shortest %.1f ns (minimum %.0f ns), first at PC 0x%08X, %.6f ms\n",
                     sim::emu::BusTiming::name(v.kind), static_cast<unsigned long long>(v.count), v.worst_ps / 1000.0,
                     v.limit_ps / 1000.0, v.first_pc, v.first_ps / 1e9);
    // Measured, not a violation: the read sequence turns the lines to inputs after RD falls.
    const sim::emu::ReadDrive& drive = emulator.bus_timing().read_drive();
    if (drive.strobes != 0)
        std::fprintf(out, "  the MCU drives into a read strobe for up to %.1f ns (%llu strobes; released at PC 0x%08X)\n",
                     drive.longest_ps / 1000.0, static_cast<unsigned long long>(drive.strobes), drive.longest_pc);
    else
        std::fprintf(out, "  the MCU drives into no read strobe\n");
}

void print_scene(const sim::output::Scene& s) {
    std::printf("  scene-%02d  %-30s %10llu instructions  %11llu cycles  drawing %9.3f ms  pixel strobes %7llu  "
                "index writes %6llu  register writes %5llu  at %9.3f ms\n",
                s.number, s.name.c_str(), static_cast<unsigned long long>(s.instructions),
                static_cast<unsigned long long>(s.stats.drawing_cycles), ms(s.stats.drawing_ns),
                static_cast<unsigned long long>(s.stats.pixel_writes), static_cast<unsigned long long>(s.stats.index_writes),
                static_cast<unsigned long long>(s.stats.register_writes), ms(s.at_ns));
    std::fflush(stdout);
}

// `tft32 emu --gdb PORT`: gdb drives the run from reset until the demo ends or gdb kills
// the run; after a detach the image runs on to the end by itself.
// It waits for a debugger at most `max_seconds`, the run's wall-clock limit.
sim::emu::Outcome serve_gdb(sim::emu::Emulator& emulator, sim::Board board, int port, unsigned max_seconds) {
    std::string error;
    const auto server = sim::emu::gdb::Server::listen(static_cast<std::uint16_t>(port), error);
    if (!server) return {sim::emu::Outcome::Kind::fault, error};
    std::printf("gdb: stopped at reset, listening on 127.0.0.1:%u (gdb-multiarch IMAGE -ex 'target remote :%u')\n",
                server->port(), server->port());
    std::fflush(stdout);
    sim::emu::GdbTarget target(emulator, board);
    sim::emu::gdb::Waits waits;
    waits.connect_ms = static_cast<int>(max_seconds * 1000u);
    const auto notice = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    switch (server->serve(target, waits, notice)) {
        case sim::emu::gdb::Server::End::exited: return {sim::emu::Outcome::Kind::stopped, "the run ended under gdb"};
        case sim::emu::gdb::Server::End::detached: {
            // As a board does when its debugger lets go: it runs on, here to the image's end.
            sim::emu::Outcome rest = emulator.run_demo();
            rest.message = "gdb detached; " + rest.message;
            return rest;
        }
        case sim::emu::gdb::Server::End::killed: return {sim::emu::Outcome::Kind::stopped, "gdb ended the run"};
        // The connection closed with the run neither detached nor ended: the run did not finish.
        case sim::emu::gdb::Server::End::disconnected:
            return {sim::emu::Outcome::Kind::fault, "the debugger's connection closed without a detach or a kill"};
        case sim::emu::gdb::Server::End::limit: return {sim::emu::Outcome::Kind::limit, server->detail()};
        case sim::emu::gdb::Server::End::dropped: return {sim::emu::Outcome::Kind::fault, server->detail()};
        case sim::emu::gdb::Server::End::no_client: break;
    }
    return {sim::emu::Outcome::Kind::fault, server->detail().empty() ? "no debugger connected" : server->detail()};
}

int run_emu(const tft32::EmulatedDemo& o) {
    const std::string& command = o.command;
    sim::Board board;
    if (o.board.empty()) {
        tft32::report(command, "--board is required: sam7x or lpc17xx (tft32 demo runs both)");
        return tft32::kUsageError;
    }
    if (!sim::parse_board(o.board, board)) {
        tft32::report(command, "unknown board '" + o.board + "' (sam7x or lpc17xx)");
        return tft32::kUsageError;
    }
    if (board == sim::Board::sam7x && o.passes != 1) {
        tft32::report(command, "--passes: the SAM7X image draws its showcase once and then idles; only the "
                               "LPC17xx image repeats it");
        return tft32::kUsageError;
    }
    TraceWindow window;
    if (const std::string problem = window.parse(o); !problem.empty()) {
        tft32::report(command, problem);
        return tft32::kUsageError;
    }
    const sim::panel::ControllerChoice choice = tft32::controller_choice(o.controller);
    std::optional<sim::emu::ElfImage> image;
    if (!load_image(command, o.board, o.elf, image)) return 1;

    const bool showcase_image = image->address_of("showcase_pass").has_value();
    // An application's scenes go to a folder of its own, never over the showcase's.
    const std::string out = !o.out.empty()                      ? o.out
                            : showcase_image || o.elf.empty() ? std::string("out")
                                                              : "out/" + std::filesystem::path(o.elf).stem().string();
    const std::string dir = out + "/" + o.board;
    std::string error;
    std::printf("%s: running the firmware image on the emulator, %s\n", o.board.c_str(), choice.name().c_str());
    std::fflush(stdout);
    sim::Machine machine(board, choice);
    sim::output::SceneRecorder recorder(machine);
    sim::emu::Options options;
    options.real_delays = o.real_delays;
    options.per_instruction_model = o.per_instruction_model;
    options.passes = o.passes;
    options.instruction_limit = o.max_instructions;
    options.wall_clock_limit = std::chrono::seconds(o.max_seconds);
    const unsigned passes = static_cast<unsigned>(std::max(o.passes, 1));
    options.virtual_time_limit_ms = o.max_virtual_ms * passes;
    const std::size_t max_scenes = std::size_t{o.max_scenes} * passes;
    const std::unique_ptr<sim::emu::Emulator> emulator = sim::emu::Emulator::create(machine, *image, options, error);
    if (!emulator) {
        tft32::report(command, error);
        return 1;
    }
    std::unique_ptr<sim::emu::VcdTrace> trace;
    sim::Observers<const sim::panel::BusPins&, std::uint64_t>::Subscription tracing;
    if (!o.trace.empty()) {
        // The SAM7X board has no reset line to the panel; the LPC17xx board drives one.
        trace = std::make_unique<sim::emu::VcdTrace>(
            machine.clock().hz(),
            sim::emu::VcdSignals{o.board, choice.name(), board == sim::Board::lpc17xx, o.trace_glitches,
                                 o.trace_vector});
        if (!trace->open(o.trace, error)) {
            tft32::report(command, error);
            return 1;
        }
        tracing = machine.on_bus.add([&](const sim::panel::BusPins& pins, std::uint64_t cycle) {
            trace->record(pins, machine.panel().drive_mask(), machine.panel().drive_value(), cycle,
                          window.contains(cycle, machine.clock().hz()));
        });
    }
    // The image is taken: only now is the folder made, and what an earlier run left in it
    // cleared, so a refused image leaves nothing behind and a run's files are all its own.
    if (!sim::output::make_folder(dir, error) || !sim::output::clear_scene_files(dir, error)) {
        tft32::report(command, error);
        return 1;
    }
    // Each scene is named, counted and printed as soon as it is captured.
    const std::vector<std::string> names = board == sim::Board::sam7x
        ? std::vector<std::string>(std::begin(demo::kSam7xSceneNames), std::end(demo::kSam7xSceneNames))
        : std::vector<std::string>(std::begin(demo::kLpc17xxSceneNames), std::end(demo::kLpc17xxSceneNames));
    std::uint64_t instructions_before = 0;
    // After the recorder's own capture, which subscribed first. `named`: the scene has the
    // name the application gave it (a snapshot, the end of the run).
    const auto captured = [&](std::uint64_t pause_ms, bool named) {
        sim::output::Scene& scene = recorder.scenes().back();
        const std::size_t i = recorder.scenes().size() - 1;
        // The start-up scenes come once; a second pass repeats the showcase's names.
        const std::size_t startup = 3, showcase = names.size() - startup;
        if (named)
            scene.name = scene.name.empty() ? "Snapshot " + std::to_string(i + 1) : scene.name;
        else if (!showcase_image)
            scene.name = "Pause of " + std::to_string(pause_ms) + " ms";  // an application of its own
        else
            scene.name = i < startup ? names[i] : names[startup + (i - startup) % showcase];
        scene.instructions = emulator->instructions() - instructions_before;
        instructions_before = emulator->instructions();
        window.scene_captured(machine.clock().cycles(), pause_ms * machine.clock().hz() / 1000u);
        // A window that ends with this scene ends in the trace now, not at the next pin change.
        if (trace)
            trace->record(machine.bus_pins(), machine.panel().drive_mask(), machine.panel().drive_value(),
                          machine.clock().cycles(), window.contains(machine.clock().cycles(), machine.clock().hz()));
        print_scene(scene);
        // Under a debugger the run may end anywhere: each scene is on disk as it is made.
        if (o.gdb_port >= 0) {
            std::string write_error;
            if (!sim::output::write_scenes(dir, {o.board, choice.name(), true, "emulated image", {}}, recorder.scenes(),
                                           write_error))
                tft32::report(command, write_error);
        }
        if (recorder.scenes().size() == max_scenes)
            emulator->end_run(sim::emu::Outcome::Kind::ran_to_limit,
                              "still running after " + std::to_string(max_scenes) + " scenes (the limit)");
    };
    const auto pause_scenes = machine.on_scene.add([&](std::uint64_t pause_ms) { captured(pause_ms, false); });
    const auto snapshots = machine.on_snapshot.add([&](const std::string&) { captured(0, true); });

    sim::emu::Outcome outcome =
        o.gdb_port >= 0 ? serve_gdb(*emulator, board, o.gdb_port, o.max_seconds) : emulator->run_demo();
    const std::optional<sim::emu::StackOverflow> overflow = sim::emu::find_stack_overflow(
        outcome, emulator->stack_usage(), emulator->debug_register(13), emulator->describe(emulator->pc()));
    if (overflow) outcome.message = describe(*overflow);
    // A trace that failed fails the run, after the scenes are written.
    std::string trace_error;
    if (trace && !trace->finish(machine.clock().cycles(), trace_error) && !trace->recorded()) {
        const std::string window_option = !o.trace_scenes.empty() ? "--trace-scenes " + o.trace_scenes
                                          : "the window of --trace-from/--trace-to";
        trace_error += "; " + window_option + " lies outside this run of " +
                       std::to_string(recorder.scenes().size()) + " scenes and " +
                       std::to_string(machine.clock().nanoseconds() / 1000000u) + " ms";
    }

    // The screen the run ended on, if no scene shows it yet.
    if (recorder.capture_end(outcome.kind == sim::emu::Outcome::Kind::stopped        ? "The end"
                             : outcome.kind == sim::emu::Outcome::Kind::ran_to_limit ? "At the limit"
                                                                                     : "Where the run stopped"))
        captured(0, true);
    std::vector<sim::output::Scene>& scenes = recorder.scenes();
    const std::optional<std::uint32_t> device_code = emulator->read_symbol_u32("DeviceCode");
    const bool programmed = (choice.kind == sim::panel::ControllerKind::ili932x ||
                             choice.kind == sim::panel::ControllerKind::ssd128x ||
                             choice.kind == sim::panel::ControllerKind::command_set) &&
                            device_code && (*device_code & 0xFFFFu) == choice.code;
    sim::output::RunInfo run{o.board, choice.name(), programmed, "emulated image", {}};
    if (!showcase_image) run.application = std::filesystem::path(o.elf).stem().string();
    if (const std::string blank = machine.panel().blank_reason(); !blank.empty()) run.notes.push_back("the glass is blank: " + blank);
    for (const sim::emu::StackUse& s : emulator->stack_usage()) run.notes.push_back(stack_line(s, overflow));
    const auto violations = emulator->bus_timing().violations();
    run.notes.push_back(violations.empty() ? "bus timing: no violations"
                                           : "bus timing: " + std::to_string(violations.size()) + " kinds of violation");
    for (const std::string& line : sim::panel::describe_faults(machine.panel().faults())) run.notes.push_back(line);
    const sim::emu::ReadDrive& drive = emulator->bus_timing().read_drive();
    char drive_note[96];
    std::snprintf(drive_note, sizeof drive_note, "MCU drives into a read strobe for up to %.1f ns (%llu strobes)",
                  drive.longest_ps / 1000.0, static_cast<unsigned long long>(drive.strobes));
    run.notes.push_back(drive_note);
    const bool normal_end = outcome.ok() || outcome.kind == sim::emu::Outcome::Kind::ran_to_limit;
    if (!normal_end) run.notes.push_back("run stopped: " + outcome.message);
    if (outcome.kind == sim::emu::Outcome::Kind::ran_to_limit) run.notes.push_back("run ended: " + outcome.message);
    if (!sim::output::write_scenes(dir, run, scenes, error)) {
        tft32::report(command, error);
        return 1;
    }
    if (o.speed > 0 && !scenes.empty()) {
        std::vector<sim::output::Frame> frames;
        for (const sim::output::Scene& s : scenes) frames.push_back({&s.screen, static_cast<unsigned>(s.pause_ms / o.speed)});
        if (!sim::output::write_gif(dir + (showcase_image ? "/showcase.gif" : "/animation.gif"), frames, error)) {
            tft32::report(command, error);
            return 1;
        }
    }
    // A contact sheet already in the folder is rewritten, so it shows this run.
    if (command == "emu" && !sim::output::refresh_contact_sheet(out, error, o.sheet)) {
        tft32::report(command, error);
        return 1;
    }

    std::printf("%s image on the emulator, %s: %zu scenes in %s/ (%s)\n", o.board.c_str(), choice.name().c_str(),
                scenes.size(), dir.c_str(), outcome.message.c_str());
    std::printf("  %llu instructions, %.3f s of virtual time\n",
                static_cast<unsigned long long>(emulator->instructions()), machine.clock().nanoseconds() / 1e9);
    print_summary(*emulator, overflow, stdout);
    for (const std::string& line : sim::panel::describe_faults(machine.panel().faults())) std::printf("  %s\n", line.c_str());
    if (o.sheet) std::printf("Contact sheet: %s/index.html\n", out.c_str());
    if (!trace_error.empty()) tft32::report(command, trace_error);
    if (outcome.kind == sim::emu::Outcome::Kind::ran_to_limit) {
        // An endless main loop (a UI that never idles) ends here: no failure.
        std::printf("%s: the application never reached tft32_idle; the run ended at the limit (--max-virtual-ms %llu, "
                    "--max-scenes %zu) with its last screen in scene-%02zu\n",
                    o.board.c_str(), static_cast<unsigned long long>(options.virtual_time_limit_ms), max_scenes,
                    scenes.size());
        return trace_error.empty() ? 0 : 1;
    }
    if (!outcome.ok()) tft32::report(command, outcome.message);
    return trace_error.empty() && outcome.ok() ? 0 : 1;
}

int run_bench(const Options& o) {
    const sim::panel::ControllerChoice choice = tft32::controller_choice(o.controller);
    if (!o.elf.empty() && o.bench_boards.size() != 1) {
        tft32::report("emu bench", "--elf names one image: give one --board with it");
        return tft32::kUsageError;
    }
    int status = 0;
    std::vector<sim::emu::BenchReport> reports;
    for (const std::string& name : o.bench_boards) {
        sim::Board board;
        if (!sim::parse_board(name, board)) return 2;
        std::optional<sim::emu::ElfImage> image;
        if (!load_image("emu bench", name, o.elf, image)) return 1;
        std::vector<sim::emu::BenchImage> images{{o.elf.empty() ? "showcase" : "image", &*image}};
        // The showcase has no fill or bitmap: without --elf, what it lacks is measured on the
        // tour image beside it (build/<board>/tft32_tour_<board>.elf), if there is one.
        std::optional<sim::emu::ElfImage> tour, paragraph;
        if (o.elf.empty()) {
            std::string ignored;
            tour = sim::emu::ElfImage::load(default_elf(name, "tft32_tour_"), ignored);
            if (tour) images.push_back({"tour", &*tour});
            // The Unicode paragraph and the bitmap font's glyphs are the paragraph example's
            // (build/<board>/examples/, beside the tour image).
            const std::filesystem::path shown = default_elf(name, "tft32_tour_");
            paragraph = sim::emu::ElfImage::load((shown.parent_path() / "examples" / "paragraph.elf").string(), ignored);
            if (paragraph) images.push_back({"paragraph", &*paragraph});
        }
        reports.push_back(sim::emu::run_bench(board, images, choice));
        const sim::emu::BenchReport& report = reports.back();
        const double strobe_floor = report.strobe_floor_cycles();
        std::printf("%s at %.4f MHz: one write cycle (100 ns) is %.2f cycles; the whole-cycle floor of a strobe is %u cycles\n",
                    name.c_str(), report.core_clock_hz / 1e6, report.write_cycle_cycles(), report.strobe_floor_cycles());
        std::printf("  %-22s %7s %13s %12s %8s %19s\n", "operation", "pixels", "cycles/pixel", "floor/pixel",
                    "ratio", "instructions/pixel");
        for (const sim::emu::BenchFigure& f : report.figures) {
            if (!f.present) {
                std::printf("  %-22s absent from this image (no %s)\n", f.what.c_str(), f.function.c_str());
                continue;
            }
            const double floor = f.floor_cycles_per_pixel(strobe_floor);
            std::printf("  %-22s %7llu %13.1f %12.2f %7.2fx %19.1f%s\n", f.what.c_str(),
                        static_cast<unsigned long long>(f.pixels), f.cycles_per_pixel(), floor,
                        floor > 0 ? f.cycles_per_pixel() / floor : 0.0, f.instructions_per_pixel(),
                        f.image == images.front().label ? "" : ("  (" + f.image + " image)").c_str());
        }
        if (const sim::emu::ParagraphFigure& p = report.paragraph; p.present)
            std::printf("  Unicode paragraph (paragraph example, its 16 px font): %.0f cycles per inked glyph (%llu of %llu glyphs), "
                        "%.0f layout cycles per character (%llu)\n",
                        p.cycles_per_inked_glyph(), static_cast<unsigned long long>(p.inked_glyphs),
                        static_cast<unsigned long long>(p.glyphs), p.layout_cycles_per_character(),
                        static_cast<unsigned long long>(p.characters));
        if (report.showcase_drawing_ms)
            std::printf("  showcase drawing time from scene 2 on: %.1f ms\n", *report.showcase_drawing_ms);
        if (const std::optional<sim::emu::TimingMargin> m = report.smallest_margin())
            std::printf("  smallest bus-timing margin: %s, %.1f ns over a minimum of %.1f ns (%.1f %%)\n",
                        m->figure.c_str(), m->shortest_ps / 1e3, m->limit_ps / 1e3, m->fraction() * 100.0);
        if (report.delay_1000_ms)
            std::printf("  delay_ms(1000) lasts %.3f ms with its loop run\n", *report.delay_1000_ms);
        if (!report.error.empty()) {
            tft32::report("emu bench", name + ": " + report.error);
            status = 1;
        }
    }
    std::printf("\n%s", sim::emu::bench_target_table(reports).c_str());
    std::string error;
    if (!sim::output::write_file(o.bench_json, sim::emu::bench_json(reports), error)) {
        tft32::report("emu bench", error);
        return 1;
    }
    std::printf("figures written to %s\n", o.bench_json.c_str());
    return status;
}

tft32::RegisterCommand registration{
    {"emu", tft32::summary_of("emu"), [](CLI::App& sub) {
         auto o = std::make_shared<Options>();
         sub.add_option("--board", o->board, "the board whose image runs: sam7x or lpc17xx (required)")
             ->check(CLI::IsMember({"sam7x", "lpc17xx"}));
         sub.add_option("--elf", o->elf, "the image; without it, build/<board>/tft32_<board>.elf (or the installed one)");
         tft32::add_controller_option(sub, o->controller, tft32::ControllerUse::any);
         sub.add_option("--out", o->out,
                        "output folder (scenes go to OUT/<board>/); default: out, or out/<image name> for an "
                        "application's --elf");
         sub.add_flag("--sheet", o->sheet, "write the contact sheet OUT/index.html of every board in OUT");
         sub.add_flag("--real-delays", o->real_delays, "run delay_ms's loops instead of fast-forwarding them");
         sub.add_flag("--per-instruction-model", o->per_instruction_model,
                      "watch every instruction (the reference the per-block cycle count is held to; slower)");
         sub.add_option("--passes", o->passes, "showcase passes to run (LPC17xx only)")
             ->capture_default_str()
             ->check(CLI::Range(1, 1000));
         sub.add_option("--trace", o->trace, "write the bus pins as a VCD file (1 ns timescale)");
         sub.add_option("--trace-from", o->trace_from, "trace from the start of scene N, or from a time such as 250ms");
         sub.add_option("--trace-to", o->trace_to, "trace to the capture of scene N, or to a time such as 900ms");
         sub.add_option("--trace-scenes", o->trace_scenes, "trace scenes A-B only (or one scene: N)");
         sub.add_flag("--trace-glitches", o->trace_glitches,
                      "trace every data-line change, also those undone before the next control edge");
         sub.add_flag("--trace-vector", o->trace_vector,
                      "add the data bus as one 16-bit vector D[15:0], for GTKWave (libsigrok 0.5, under PulseView and sigrok-cli, cannot read it)");
         sub.add_option("--speed", o->speed, "animation speed-up (0: no animation)")->capture_default_str();
         sub.add_option("--gdb", o->gdb_port, "stop at reset and serve gdb on 127.0.0.1:PORT (0: any free port)")
             ->check(CLI::Range(0, 65535));
         sub.add_option("--max-instructions", o->max_instructions, "stop the run after this many instructions")
             ->capture_default_str()
             ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 40));
         sub.add_option("--max-seconds", o->max_seconds, "stop the run after this much wall-clock time")
             ->capture_default_str()
             ->check(CLI::Range(1, 86400));
         sub.add_option("--max-virtual-ms", o->max_virtual_ms,
                        "end the run after this much virtual time: an endless main loop ends here, exit 0 (per "
                        "showcase pass with --passes)")
             ->capture_default_str()
             ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 32));
         sub.add_option("--max-scenes", o->max_scenes,
                        "end the run at this many scenes, exit 0 (per showcase pass with --passes)")
             ->capture_default_str()
             ->check(CLI::Range(1u, 100000u));
         o->bench = sub.add_subcommand("bench", "cycles per pixel of the image's drawing operations against the floor");
         o->bench->add_option("--board", o->bench_boards, "sam7x, lpc17xx; without it, both")
             ->check(CLI::IsMember({"sam7x", "lpc17xx"}));
         o->bench->add_option("--elf", o->elf, "the image, when one board is given");
         tft32::add_controller_option(*o->bench, o->controller, tft32::ControllerUse::any);
         o->bench->add_option("--json", o->bench_json, "where the figures go as JSON")->capture_default_str();
         return std::function<int()>([o] { return o->bench->parsed() ? run_bench(*o) : run_emu(*o); });
     }}};

}  // namespace

namespace tft32 {
bool emulated_image_available(const std::string& board, const std::string& elf) {
    return std::filesystem::exists(elf.empty() ? default_elf(board) : elf);
}
int run_emulated_demo(const EmulatedDemo& request) { return run_emu(request); }
}  // namespace tft32

#else  // no emulator in this build

#include "tools/tft32/front/emulated_demo.h"

namespace tft32 {
bool emulated_image_available(const std::string&, const std::string&) { return false; }
int run_emulated_demo(const EmulatedDemo&) { return 1; }
}  // namespace tft32

#endif  // TFT32_HAVE_EMU
