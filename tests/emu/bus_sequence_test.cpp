// The bus of the real images as a panel observes it, against the recordings made from the
// images before the bus code was made fast: the levels of every line (CS, RS, WR, RD, RST,
// the data lines and which of them the MCU drives) at each edge of a control line, in
// order. Between two control edges the firmware may write the port as it likes (fewer
// stores, a data word in one store instead of a set and a clear); what the lines show at an
// edge, and the order of the edges, may not change. The timing of the edges is held to the
// controller's minimum figures with a margin (emulated_checks.h).
//
// Recordings (tests/golden/bus/<board>-<name>.events.gz, five bytes an event, see pack() and
// read_recording()) hold every change of the bus pins of the runs below, times left out;
// the projection to the control edges is made from them here:
//   startup-title  the showcase from reset to the end of its title scene: bus set-up,
//                  identification read, initialisation, the three-colour test, the title;
//   tour           the tour image's first fifteen scenes on the ILI9325: fills, bitmaps, bar
//                  graph, pictures, grid text, read-back and the other drawing operations.
// The recordings hold no scene marks: <board>-<name>.marks places them among the recording's
// control edges, derived (TFT32_DERIVE_BUS_MARKS=1) from a run whose every control edge is the
// recording's, so that a scene whose strobes are meant to change can be left out while every
// other scene stays held edge for edge.
// Setting TFT32_RECORD_BUS_SEQUENCE=1 rewrites the recordings from the images at hand: only
// for a bus change that is meant, after reviewing it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/emu/elf_image.h"
#include "sim/emu/emulator.h"
#include "tests/emu/emulated_checks.h"

namespace {

using emu_checks::kBoard;

constexpr std::size_t kEventBytes = 5;

// Bits 0-15 the data levels the MCU drives, 16-31 which lines it drives, then CS, RS, WR,
// RD and RST.
std::uint64_t pack(const sim::panel::BusPins& pins) {
    return std::uint64_t{pins.data} | std::uint64_t{pins.mcu_drive_mask} << 16 | std::uint64_t{pins.cs} << 32 |
           std::uint64_t{pins.rs} << 33 | std::uint64_t{pins.wr} << 34 | std::uint64_t{pins.rd} << 35 |
           std::uint64_t{pins.rst} << 36;
}

std::string describe(std::uint64_t event) {
    char text[96];
    std::snprintf(text, sizeof text, "CS=%d RS=%d WR=%d RD=%d RST=%d D=0x%04X driven 0x%04X",
                  int(event >> 32 & 1), int(event >> 33 & 1), int(event >> 34 & 1), int(event >> 35 & 1),
                  int(event >> 36 & 1), unsigned(event & 0xFFFF), unsigned(event >> 16 & 0xFFFF));
    return text;
}

// The events of one run, and at which event each scene mark came.
struct Sequence {
    std::vector<std::uint64_t> events;
    std::vector<std::size_t> scene_starts{0};

    std::size_t scene_of(std::size_t event) const {
        std::size_t scene = 0;
        while (scene + 1 < scene_starts.size() && scene_starts[scene + 1] <= event) ++scene;
        return scene;
    }
};

// Records every change of the bus pins while fewer than `scenes` scene marks have passed
// (all of the run if `scenes` is 0). A notification that leaves the bus pins as they were
// (another pin of the port moved) is no bus event.
class SequenceRecorder {
public:
    SequenceRecorder(sim::Machine& machine, std::size_t scenes)
        : scenes_(scenes),
          pins_(machine.on_bus.add([this](const sim::panel::BusPins& pins, std::uint64_t) { on_pins(pins); })),
          marks_(machine.on_scene.add([this](std::uint64_t) { on_mark(); })) {
        last_ = pack(machine.bus_pins());
        sequence_.events.push_back(last_);
    }
    const Sequence& sequence() const { return sequence_; }

private:
    bool recording() const { return scenes_ == 0 || sequence_.scene_starts.size() <= scenes_; }
    void on_pins(const sim::panel::BusPins& pins) {
        const std::uint64_t event = pack(pins);
        if (!recording() || event == last_) return;
        last_ = event;
        sequence_.events.push_back(event);
    }
    void on_mark() {
        if (recording()) sequence_.scene_starts.push_back(sequence_.events.size());
    }

    std::size_t scenes_;
    Sequence sequence_;
    std::uint64_t last_ = 0;
    sim::Observers<const sim::panel::BusPins&, std::uint64_t>::Subscription pins_;
    sim::Observers<std::uint64_t>::Subscription marks_;
};

std::string recording_path(const std::string& name) {
    return std::string(TFT32_SOURCE_DIR) + "/tests/golden/bus/" + sim::board_name(kBoard) + "-" + name + ".events.gz";
}

// The file: gzip of the events' byte planes (every event's byte 0, then every byte 1, ...),
// which compresses the slowly changing data and control bytes well apart.
std::optional<std::vector<std::uint64_t>> read_recording(const std::string& path, std::string& error) {
    const std::unique_ptr<gzFile_s, int (*)(gzFile)> in(gzopen(path.c_str(), "rb"), gzclose);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[1 << 16];
    for (;;) {
        const int got = gzread(in.get(), chunk, sizeof chunk);
        if (got < 0) {
            error = "cannot read " + path;
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (bytes.size() % kEventBytes != 0) {
        error = path + " does not hold whole events";
        return std::nullopt;
    }
    const std::size_t count = bytes.size() / kEventBytes;
    std::vector<std::uint64_t> events(count, 0);
    for (std::size_t b = 0; b < kEventBytes; ++b)
        for (std::size_t i = 0; i < count; ++i) events[i] |= std::uint64_t{bytes[b * count + i]} << (8 * b);
    return events;
}

bool write_recording(const std::string& path, const std::vector<std::uint64_t>& events, std::string& error) {
    const std::unique_ptr<gzFile_s, int (*)(gzFile)> out(gzopen(path.c_str(), "wb9"), gzclose);
    if (!out) {
        error = "cannot create " + path;
        return false;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(events.size() * kEventBytes);
    for (std::size_t b = 0; b < kEventBytes; ++b)
        for (const std::uint64_t event : events) bytes.push_back(static_cast<unsigned char>(event >> (8 * b)));
    if (gzwrite(out.get(), bytes.data(), static_cast<unsigned>(bytes.size())) != static_cast<int>(bytes.size())) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// The first event at which two sequences differ (one that ends early differs at its end);
// none if they are equal.
std::optional<std::size_t> first_difference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t first = 0;
    while (first < common && a[first] == b[first]) ++first;
    if (first == common && a.size() == b.size()) return std::nullopt;
    return first;
}

// The control lines in an event (pack()): an event where one of them differs from the event
// before it is a control edge.
constexpr std::uint64_t kControlLines = std::uint64_t{0x1F} << 32;

// What a panel can observe of a sequence of events: the levels of all lines at the start and
// at every control edge, in order, with the index of the event each one came from.
struct Projection {
    std::vector<std::uint64_t> levels;
    std::vector<std::size_t> event;
};

Projection project(const std::vector<std::uint64_t>& events) {
    Projection p;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i != 0 && ((events[i] ^ events[i - 1]) & kControlLines) == 0) continue;
        p.levels.push_back(events[i]);
        p.event.push_back(i);
    }
    return p;
}

// The first control edge at which two runs' projections differ; none if they are equal.
std::optional<std::size_t> first_projected_difference(const std::vector<std::uint64_t>& recorded,
                                                      const std::vector<std::uint64_t>& now) {
    return first_difference(project(recorded).levels, project(now).levels);
}

// Where a run's scene marks fall among its control edges: for each mark, the number of
// edges before it.
std::vector<std::size_t> edges_before_marks(const Projection& p, const Sequence& sequence) {
    std::vector<std::size_t> out;
    for (std::size_t k = 1; k < sequence.scene_starts.size(); ++k)
        out.push_back(static_cast<std::size_t>(
            std::lower_bound(p.event.begin(), p.event.end(), sequence.scene_starts[k]) - p.event.begin()));
    return out;
}

// The recording's scene marks among its control edges (tests/golden/bus/<board>-<name>.marks,
// one count a line). The event recordings hold no marks; this file is derived from a run whose
// control edges are the recording's, edge for edge (TFT32_DERIVE_BUS_MARKS=1), so it places
// the recording's own marks.
std::string marks_path(const std::string& name) {
    return std::string(TFT32_SOURCE_DIR) + "/tests/golden/bus/" + sim::board_name(kBoard) + "-" + name + ".marks";
}

std::optional<std::vector<std::size_t>> read_marks(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return std::nullopt;
    std::vector<std::size_t> marks;
    unsigned long long value = 0;
    while (std::fscanf(file, "%llu", &value) == 1) marks.push_back(static_cast<std::size_t>(value));
    std::fclose(file);
    return marks;
}

bool write_marks(const std::string& path, const std::vector<std::size_t>& marks) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    for (const std::size_t m : marks) std::fprintf(file, "%zu\n", m);
    return std::fclose(file) == 0;
}

std::string describe_difference(const std::vector<std::uint64_t>& expected, const std::vector<std::uint64_t>& now,
                                std::size_t expected_from, std::size_t now_from, std::size_t first) {
    std::string context;
    for (std::size_t i = first >= 3 ? first - 3 : 0; i < first; ++i)
        context += "\n  edge " + std::to_string(now_from + i) + ": " + describe(now[now_from + i]);
    const auto at = [](const std::vector<std::uint64_t>& levels, std::size_t i) {
        return i < levels.size() ? describe(levels[i]) : std::string("the end");
    };
    return "after" + (context.empty() ? std::string(" nothing") : context) + "\n  recorded: " +
           at(expected, expected_from + first) + "\n  now:      " + at(now, now_from + first);
}

// A scene whose control edges differ from the recording's, and where: the first differing
// edge counted from the scene's start in each run.
struct SceneDifference {
    int scene;  // from 1: scene k ends at mark k; the one after the last mark is marks + 1
    std::size_t first;
    std::size_t expected_from, now_from;  // the scene's first edge in each run
};

// Scene by scene, each run's edges cut at its own marks: every scene held to the recording
// (not in `other_strobes`) whose edges differ. A scene of another length moves no later one.
std::vector<SceneDifference> scene_differences(const std::vector<std::uint64_t>& expected,
                                               const std::vector<std::size_t>& expected_marks,
                                               const std::vector<std::uint64_t>& now,
                                               const std::vector<std::size_t>& now_marks,
                                               std::initializer_list<int> other_strobes) {
    std::vector<SceneDifference> out;
    const std::size_t marks = std::min(expected_marks.size(), now_marks.size());
    for (std::size_t k = 0; k <= marks; ++k) {
        const int scene = static_cast<int>(k) + 1;
        if (std::find(other_strobes.begin(), other_strobes.end(), scene) != other_strobes.end()) continue;
        const std::size_t e0 = k ? expected_marks[k - 1] : 0, n0 = k ? now_marks[k - 1] : 0;
        const std::size_t e1 = k < marks ? expected_marks[k] : expected.size();
        const std::size_t n1 = k < marks ? now_marks[k] : now.size();
        const std::vector<std::uint64_t> e(expected.begin() + static_cast<std::ptrdiff_t>(e0),
                                           expected.begin() + static_cast<std::ptrdiff_t>(e1));
        const std::vector<std::uint64_t> n(now.begin() + static_cast<std::ptrdiff_t>(n0),
                                           now.begin() + static_cast<std::ptrdiff_t>(n1));
        if (const std::optional<std::size_t> first = first_difference(e, n)) out.push_back({scene, *first, e0, n0});
    }
    return out;
}

// The run against its recording, scene by scene and control edge for control edge: in each
// scene held to the recording, the first edge that differs, with the edges before it. A scene
// listed in `other_strobes` (its operations now make other strobes, such as runs instead of
// single pixels) is not compared; its final screen is held by the golden scenes instead.
void expect_recorded_projection(const Sequence& actual, const std::string& name,
                                std::initializer_list<int> other_strobes) {
    const std::string path = recording_path(name);
    if (std::getenv("TFT32_RECORD_BUS_SEQUENCE") != nullptr) {
        std::string error;
        ASSERT_TRUE(write_recording(path, actual.events, error)) << error;
        std::printf("recorded %zu bus events to %s\n", actual.events.size(), path.c_str());
        return;
    }
    std::string error;
    const std::optional<std::vector<std::uint64_t>> recorded = read_recording(path, error);
    ASSERT_TRUE(recorded) << error;
    const Projection expected = project(*recorded);
    const Projection now = project(actual.events);
    const std::vector<std::size_t> now_marks = edges_before_marks(now, actual);
    const bool whole_run_as_recorded = !first_difference(expected.levels, now.levels);
    if (std::getenv("TFT32_DERIVE_BUS_MARKS") != nullptr) {
        ASSERT_TRUE(whole_run_as_recorded) << "the marks are derived only from a run with every recorded edge";
        ASSERT_TRUE(write_marks(marks_path(name), now_marks)) << "cannot write " << marks_path(name);
        std::printf("derived %zu scene marks to %s\n", now_marks.size(), marks_path(name).c_str());
    }
    const std::optional<std::vector<std::size_t>> recorded_marks = read_marks(marks_path(name));
    ASSERT_TRUE(recorded_marks) << "no " << marks_path(name);
    ASSERT_EQ(recorded_marks->size(), now_marks.size()) << "scene marks";
    for (const SceneDifference& d : scene_differences(expected.levels, *recorded_marks, now.levels, now_marks, other_strobes)) {
        const std::size_t recorded_in_scene =
            (static_cast<std::size_t>(d.scene) <= recorded_marks->size() ? (*recorded_marks)[d.scene - 1] : expected.levels.size()) - d.expected_from;
        const std::size_t now_in_scene =
            (static_cast<std::size_t>(d.scene) <= now_marks.size() ? now_marks[d.scene - 1] : now.levels.size()) - d.now_from;
        ADD_FAILURE() << name << ", scene " << d.scene << ": the control edges differ from " << path
                      << " first at edge " << d.now_from + d.first << " (" << d.first << " into the scene), "
                      << describe_difference(expected.levels, now.levels, d.expected_from, d.now_from, d.first)
                      << "\n  " << recorded_in_scene << " edges recorded in the scene, " << now_in_scene << " now";
    }
    std::printf("%s: %zu scenes, %zu of them with other strobes left out; %zu control edges now, %zu recorded "
                "(%zu bus events now, %zu recorded)%s\n",
                name.c_str(), now_marks.size() + 1, other_strobes.size(), now.levels.size(), expected.levels.size(),
                actual.events.size(), recorded->size(), whole_run_as_recorded ? ", the whole run as recorded" : "");
}

sim::panel::ControllerChoice ili9325() {
    sim::panel::ControllerChoice choice;
    EXPECT_TRUE(sim::panel::ControllerChoice::parse("9325", choice));
    return choice;
}

sim::emu::ElfImage load(const char* path) {
    std::string error;
    std::optional<sim::emu::ElfImage> image = sim::emu::ElfImage::load(path, error);
    if (!image) throw std::runtime_error(error + " (build the images first: make images)");
    return std::move(*image);
}

std::unique_ptr<sim::emu::Emulator> emulator_for(sim::Machine& machine, const sim::emu::ElfImage& image) {
    sim::emu::Options options;
    options.instruction_limit = 400'000'000;
    options.wall_clock_limit = std::chrono::seconds(300);
    std::string error;
    std::unique_ptr<sim::emu::Emulator> emulator = sim::emu::Emulator::create(machine, image, options, error);
    if (!emulator) throw std::runtime_error(error);
    return emulator;
}

// The recorded runs. The three start-up colours and the title are the first four scenes on
// both boards; the first call of the circle comes right after the title. The tour was
// recorded with its first fifteen scenes, before the Unicode groups joined it at the end;
// those groups are held to the host build by the tour test instead.
struct RecordedRun {
    const char* name;              // the recording: tests/golden/bus/<board>-<name>.events.gz
    const char* image;
    std::size_t scenes;            // scene marks recorded
    const char* stop_at;           // where the run ends; nullptr: the image's own end
    // Scenes (from 1) whose operations make other strobes than when recorded.
    std::initializer_list<int> other_strobes;
};
const RecordedRun kRecordedRuns[] = {
    {"startup-title", TFT32_EMU_IMAGE, 4, "tftlcd_draw_circle", {}},
    // Clipped and written as runs since: the fills (their parts off the screen are left out),
    // points and lines, angled lines, shapes, outlines, the test pattern, the full-screen
    // picture, grid text, the console and its buttons. The bitmaps and bar graph, the small
    // picture, the read-back, small text and both Persian groups show the recorded edges.
    {"tour", TFT32_TOUR_IMAGE, 15, nullptr, {1, 2, 3, 4, 5, 8, 9, 12, 13}},
};

TEST(BusSequence, EveryRecordedRunShowsThePanelTheRecordedEdges) {
    for (const RecordedRun& run : kRecordedRuns) {
        SCOPED_TRACE(run.name);
        const sim::emu::ElfImage image = load(run.image);
        sim::Machine machine(kBoard, ili9325());
        const std::unique_ptr<sim::emu::Emulator> emulator = emulator_for(machine, image);
        const SequenceRecorder recorder(machine, run.scenes);
        const sim::emu::Outcome outcome = run.stop_at ? emulator->run_to(run.stop_at) : emulator->run_demo();
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        ASSERT_EQ(recorder.sequence().scene_starts.size(), run.scenes + 1) << "scene marks recorded";
        expect_recorded_projection(recorder.sequence(), run.name, run.other_strobes);
        emu_checks::expect_no_bus_timing_violations(*emulator);
    }
}

// The comparison itself: a sequence that lost, changed or gained one event differs there,
// and the file form keeps every bit of an event.
TEST(BusSequence, TheComparisonFindsTheFirstChangedLostOrAddedEvent) {
    const std::vector<std::uint64_t> recorded = {1, 2, 3, 4};
    struct Case {
        std::vector<std::uint64_t> now;
        std::optional<std::size_t> first;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, std::nullopt},
        {{1, 2, 7, 4}, 2},     // changed
        {{1, 3, 4}, 1},        // one lost in the middle
        {{1, 2, 3}, 3},        // the last one lost
        {{1, 2, 3, 4, 5}, 4},  // one added at the end
        {{}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(first_difference(recorded, c.now), c.first);
}

// An event of pack()'s form with every data line driven and RST high.
std::uint64_t level(bool cs, bool rs, bool wr, std::uint16_t data) {
    sim::panel::BusPins pins;
    pins.cs = cs;
    pins.rs = rs;
    pins.wr = wr;
    pins.data = data;
    pins.mcu_drive_mask = 0xFFFF;
    return pack(pins);
}

// The projection sees what a panel sees at the edges and nothing of the port writes between
// them: a register write (index 0x22, then 0x1200) as recorded, against the same write
// made otherwise.
TEST(BusSequence, TheProjectionSeesEveryEdgeAndNothingBetween) {
    const std::vector<std::uint64_t> recorded = {
        level(1, 1, 1, 0x0000), level(0, 1, 1, 0x0000),                          // CS low
        level(0, 0, 1, 0x0000), level(0, 0, 1, 0x0022),                          // RS low, the index
        level(0, 0, 0, 0x0022), level(0, 0, 1, 0x0022),                          // WR low, high
        level(0, 1, 1, 0x0022), level(0, 1, 1, 0x1222), level(0, 1, 1, 0x1200),  // RS high, set, clear
        level(0, 1, 0, 0x1200), level(0, 1, 1, 0x1200),                          // WR low, high
        level(1, 1, 1, 0x1200),                                                   // CS high
    };
    struct Case {
        const char* what;
        std::vector<std::uint64_t> now;
        std::optional<std::size_t> first;  // the first control edge that differs
    };
    std::vector<std::uint64_t> one_store = recorded;
    one_store.erase(one_store.begin() + 7);  // the data word in one store: no old | new between
    std::vector<std::uint64_t> wrong_word = recorded;
    wrong_word[10] ^= 0x0001;  // a wrong data word where WR rises
    std::vector<std::uint64_t> late_word = recorded;
    late_word[8] = level(0, 1, 0, 0x1222);  // WR falls before the word is whole ...
    late_word[9] = level(0, 1, 0, 0x1200);  // ... and it completes while WR is low
    std::vector<std::uint64_t> no_rs_edge = recorded;
    for (std::size_t i = 6; i < no_rs_edge.size(); ++i) no_rs_edge[i] &= ~(std::uint64_t{1} << 33);
    no_rs_edge.erase(no_rs_edge.begin() + 6);  // RS never rises: the word goes as an index
    std::vector<std::uint64_t> extra_strobe = recorded;
    extra_strobe.insert(extra_strobe.begin() + 11, {level(0, 1, 0, 0x1200), level(0, 1, 1, 0x1200)});
    const Case cases[] = {
        {"as recorded", recorded, std::nullopt},
        {"the data word in one store", one_store, std::nullopt},
        {"a wrong data word at the WR rising edge", wrong_word, 7},
        {"the data word completed after WR fell", late_word, 6},
        {"the RS edge lost", no_rs_edge, 5},
        {"one strobe more", extra_strobe, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(first_projected_difference(recorded, c.now), c.first) << c.what;
}

// Scene by scene: a scene made of other strobes is left out only where it is listed, and a
// scene of another length does not shift the scenes after it.
TEST(BusSequence, ScenesAreComparedEachFromItsOwnMark) {
    const std::vector<std::uint64_t> recorded = {1, 2, 3, 4, 5, 6, 7};
    const std::vector<std::size_t> recorded_marks = {2, 5};  // [1 2] [3 4 5] [6 7]
    struct Case {
        const char* what;
        std::vector<std::uint64_t> now;
        std::vector<std::size_t> marks;
        std::initializer_list<int> other_strobes;
        std::vector<std::pair<int, std::size_t>> differences;  // scene, first edge in it
    };
    const Case cases[] = {
        {"as recorded", recorded, recorded_marks, {}, {}},
        {"scene 2 longer", {1, 2, 3, 9, 9, 4, 5, 6, 7}, {2, 7}, {}, {{2, 1}}},
        {"scene 2 longer, and listed", {1, 2, 3, 9, 9, 4, 5, 6, 7}, {2, 7}, {2}, {}},
        {"scenes 2 and 3 changed, 2 listed", {1, 2, 9, 6, 8}, {2, 3}, {2}, {{3, 1}}},
        {"the last scene lost an edge", {1, 2, 3, 4, 5, 6}, recorded_marks, {1, 2}, {{3, 1}}},
        {"the first scene changed", {1, 0, 3, 4, 5, 6, 7}, recorded_marks, {3}, {{1, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, std::size_t>> found;
        for (const SceneDifference& d : scene_differences(recorded, recorded_marks, c.now, c.marks, c.other_strobes))
            found.emplace_back(d.scene, d.first);
        EXPECT_EQ(found, c.differences) << c.what;
    }
}

// The same on a real recording of this board: one data word wrong at one WR rising edge is
// found at that edge, while a level that only stands between two edges is not seen.
TEST(BusSequence, AWrongDataWordAtOneEdgeOfARecordingIsFound) {
    std::string error;
    const std::optional<std::vector<std::uint64_t>> recorded = read_recording(recording_path("tour"), error);
    ASSERT_TRUE(recorded) << error;
    const std::vector<std::uint64_t>& events = *recorded;
    constexpr std::uint64_t kCs = std::uint64_t{1} << 32, kRs = std::uint64_t{1} << 33, kWr = std::uint64_t{1} << 34;
    // A pixel: WR rising with CS low and RS high, from the middle of the run on.
    std::size_t pixel = events.size() / 2;
    while (pixel < events.size() &&
           !((events[pixel] & kWr) && !(events[pixel - 1] & kWr) && !(events[pixel] & kCs) && (events[pixel] & kRs)))
        ++pixel;
    ASSERT_LT(pixel, events.size()) << "a pixel strobe in the second half of the recording";
    std::vector<std::uint64_t> corrupted = events;
    corrupted[pixel] ^= 0x0001;  // bit D0 of the word the controller takes
    const Projection projected = project(events);
    const auto edge = std::find(projected.event.begin(), projected.event.end(), pixel);
    ASSERT_NE(edge, projected.event.end());
    EXPECT_EQ(first_projected_difference(events, corrupted),
              std::optional<std::size_t>(static_cast<std::size_t>(edge - projected.event.begin())));
    EXPECT_EQ(first_projected_difference(events, events), std::nullopt);

    // A level between edges (a data line changed again before the next edge) changed: unseen.
    std::size_t between = 1;
    while (between + 1 < events.size() && (((events[between] ^ events[between - 1]) & kControlLines) != 0 ||
                                           ((events[between + 1] ^ events[between]) & kControlLines) != 0))
        ++between;
    ASSERT_LT(between + 1, events.size()) << "two data changes in a row";
    std::vector<std::uint64_t> changed_between = events;
    changed_between[between] ^= 0x8000;
    EXPECT_EQ(first_projected_difference(events, changed_between), std::nullopt);
}

TEST(BusSequence, ARecordingKeepsEveryBitOfAnEvent) {
    const std::string path = (emu_checks::scratch_dir("bus-sequence") / "round-trip.events.gz").string();
    const std::vector<std::uint64_t> events = {0x1F'FFFF'1234ull, 0x00'0000'0000ull, 0x15'FF00'AB00ull};
    std::string error;
    ASSERT_TRUE(write_recording(path, events, error)) << error;
    const std::optional<std::vector<std::uint64_t>> back = read_recording(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, events);

    sim::panel::BusPins pins;
    pins.cs = false;
    pins.wr = false;
    pins.data = 0x8001;
    pins.mcu_drive_mask = 0xFFFF;
    EXPECT_EQ(describe(pack(pins)), "CS=0 RS=1 WR=0 RD=1 RST=1 D=0x8001 driven 0xFFFF");
}

}  // namespace
