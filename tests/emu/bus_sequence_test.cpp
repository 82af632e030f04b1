// The pin-level bus sequence of the real images, event for event, against the sequence
// recorded from the images before the bus code was made fast: every change of the bus pins
// (CS, RS, WR, RD, RST, the data lines and which of them the MCU drives) in its order, the
// times left out. A faster bus may shorten the gaps between events; it may not add, drop or
// reorder one.
//
// Recordings (tests/golden/bus/<board>-<name>.events.gz, five bytes an event, see pack() and
// read_recording()):
//   startup-title  the showcase from reset to the end of its title scene: bus set-up,
//                  identification read, initialisation, the three-colour test, the title;
//   tour           the tour image's first fifteen scenes on the ILI9325: fills, bitmaps, bar
//                  graph, pictures, grid text, read-back and the other drawing operations.
// Setting TFT32_RECORD_BUS_SEQUENCE=1 rewrites the recordings from the images at hand: only
// for a bus change that is meant, after reviewing it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The run against its recording: the first event that differs, with the events before it,
// the scene it falls in, and the lengths.
void expect_recorded_sequence(const Sequence& actual, const std::string& name) {
    const std::string path = recording_path(name);
    if (std::getenv("TFT32_RECORD_BUS_SEQUENCE") != nullptr) {
        std::string error;
        ASSERT_TRUE(write_recording(path, actual.events, error)) << error;
        std::printf("recorded %zu bus events to %s\n", actual.events.size(), path.c_str());
        return;
    }
    std::string error;
    const std::optional<std::vector<std::uint64_t>> expected = read_recording(path, error);
    ASSERT_TRUE(expected) << error;
    const std::optional<std::size_t> difference = first_difference(*expected, actual.events);
    if (!difference) {
        std::printf("%s: %zu bus events as recorded, %zu scene marks\n", name.c_str(), actual.events.size(),
                    actual.scene_starts.size() - 1);
        return;
    }
    const std::size_t first = *difference;
    std::string context;
    for (std::size_t i = first >= 3 ? first - 3 : 0; i < first; ++i)
        context += "\n  event " + std::to_string(i) + ": " + describe(actual.events[i]);
    ADD_FAILURE() << name << ": the bus sequence differs from " << path << " first at event " << first
                  << " (scene " << actual.scene_of(first) << "), after" << (context.empty() ? " nothing" : context)
                  << "\n  recorded: "
                  << (first < expected->size() ? describe((*expected)[first]) : std::string("the end"))
                  << "\n  now:      "
                  << (first < actual.events.size() ? describe(actual.events[first]) : std::string("the end"))
                  << "\n  " << expected->size() << " events recorded, " << actual.events.size() << " now";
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
};
constexpr RecordedRun kRecordedRuns[] = {
    {"startup-title", TFT32_EMU_IMAGE, 4, "tftlcd_draw_circle"},
    {"tour", TFT32_TOUR_IMAGE, 15, nullptr},
};

TEST(BusSequence, EveryRecordedRunAsRecorded) {
    for (const RecordedRun& run : kRecordedRuns) {
        SCOPED_TRACE(run.name);
        const sim::emu::ElfImage image = load(run.image);
        sim::Machine machine(kBoard, ili9325());
        const std::unique_ptr<sim::emu::Emulator> emulator = emulator_for(machine, image);
        const SequenceRecorder recorder(machine, run.scenes);
        const sim::emu::Outcome outcome = run.stop_at ? emulator->run_to(run.stop_at) : emulator->run_demo();
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        ASSERT_EQ(recorder.sequence().scene_starts.size(), run.scenes + 1) << "scene marks recorded";
        expect_recorded_sequence(recorder.sequence(), run.name);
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
