#include "sim/output/scenes.h"

#include <cstdio>
#include <filesystem>
#include <ctime>
#include <sstream>
#include <string_view>
#include <vector>

#include "sim/output/output_file.h"

namespace sim::output {

SceneRecorder::SceneRecorder(Machine& machine)
    : machine_(machine),
      scene_mark_(machine_.on_scene.add([this](std::uint64_t ms) { capture(ms); })),
      pause_end_(machine_.on_pause_end.add([this] {
          if (in_scene_pause_) drawing_started_cycle_ = machine_.clock().cycles();
          in_scene_pause_ = false;
      })),
      snapshot_(machine_.on_snapshot.add([this](const std::string& name) {
          capture(0);
          scenes_.back().name = name;
      })) {}

SceneRecorder::~SceneRecorder() = default;

void SceneRecorder::capture(std::uint64_t pause_ms) {
    const panel::Counters& now = machine_.panel().counters();
    const std::uint64_t cycle = machine_.clock().cycles();
    Scene scene;
    scene.number = static_cast<int>(scenes_.size()) + 1;
    scene.pause_ms = pause_ms;
    scene.at_ns = machine_.clock().nanoseconds();
    scene.stats.index_writes = now.index_writes - last_counters_.index_writes;
    scene.stats.register_writes = now.register_writes - last_counters_.register_writes;
    scene.stats.pixel_writes = now.pixel_writes - last_counters_.pixel_writes;
    scene.stats.pixels_changed = now.pixels_changed - last_counters_.pixels_changed;
    scene.stats.reads = now.reads - last_counters_.reads;
    scene.stats.drawing_cycles = cycle > drawing_started_cycle_ ? cycle - drawing_started_cycle_ : 0;
    scene.stats.drawing_ns = static_cast<std::uint64_t>(static_cast<unsigned __int128>(scene.stats.drawing_cycles) *
                                                        1000000000u / machine_.clock().hz());
    scene.screen = screen_image(machine_.panel());
    scenes_.push_back(std::move(scene));
    last_counters_ = now;
    // Drawing resumes once the pause is over: when the runner says the delay returned, or
    // else after exactly the pause asked for.
    drawing_started_cycle_ = cycle + pause_ms * machine_.clock().hz() / 1000u;
    in_scene_pause_ = true;
}

bool SceneRecorder::capture_end(const std::string& name) {
    if (!scenes_.empty() && scenes_.back().screen == screen_image(machine_.panel())) return false;
    capture(0);
    scenes_.back().name = name;
    return true;
}

namespace {
std::string json_escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

std::string now_utc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

bool make_folder(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir + ": " + ec.message();
        return false;
    }
    return true;
}

namespace {
// scene-NN.png as write_scenes names it: two digits or more.
bool is_scene_picture(const std::string& name) {
    constexpr std::string_view prefix = "scene-", suffix = ".png";
    if (name.size() < prefix.size() + 2 + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0 || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}
}  // namespace

bool clear_scene_files(const std::string& dir, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return true;
    std::vector<std::filesystem::path> stale;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ec)) continue;
        if (is_scene_picture(name) || name == "scenes.json" || name == "showcase.gif") stale.push_back(entry.path());
    }
    if (ec) {
        error = "cannot read " + dir + ": " + ec.message();
        return false;
    }
    for (const std::filesystem::path& path : stale) {
        if (!std::filesystem::remove(path, ec) && ec) {
            error = "cannot remove " + path.string() + " of an earlier run: " + ec.message();
            return false;
        }
    }
    return true;
}

bool write_scenes(const std::string& dir, const RunInfo& run, const std::vector<Scene>& scenes, std::string& error) {
    if (!make_folder(dir, error)) return false;
    for (const Scene& scene : scenes) {
        char name[32];
        std::snprintf(name, sizeof name, "scene-%02d.png", scene.number);
        if (!write_png(dir + "/" + name, scene.screen, error)) return false;
    }
    std::ostringstream json;
    json << "{\n  \"board\": \"" << json_escape(run.board) << "\",\n  \"controller\": \"" << json_escape(run.controller)
         << "\",\n  \"programmed\": " << (run.controller_programmed ? "true" : "false") << ",\n  \"source\": \""
         << json_escape(run.source) << "\",\n  \"application\": \"" << json_escape(run.application)
         << "\",\n  \"time\": \"" << json_escape(run.time) << "\",\n  \"notes\": [";
    for (size_t i = 0; i < run.notes.size(); ++i) json << (i ? ", " : "") << "\"" << json_escape(run.notes[i]) << "\"";
    json << "],\n  \"scenes\": [\n";
    for (size_t i = 0; i < scenes.size(); ++i) {
        const Scene& s = scenes[i];
        char file[32];
        std::snprintf(file, sizeof file, "scene-%02d.png", s.number);
        json << "    {\"number\": " << s.number << ", \"name\": \"" << json_escape(s.name) << "\", \"file\": \"" << file
             << "\", \"pause_ms\": " << s.pause_ms << ", \"at_ns\": " << s.at_ns
             << ", \"index_writes\": " << s.stats.index_writes << ", \"register_writes\": " << s.stats.register_writes
             << ", \"pixel_writes\": " << s.stats.pixel_writes << ", \"pixels_changed\": " << s.stats.pixels_changed
             << ", \"reads\": " << s.stats.reads << ", \"drawing_cycles\": " << s.stats.drawing_cycles
             << ", \"drawing_ns\": " << s.stats.drawing_ns << ", \"instructions\": " << s.instructions << "}" << (i + 1 < scenes.size() ? "," : "") << "\n";
    }
    json << "  ]\n}\n";
    return write_file(dir + "/scenes.json", json.str(), error);
}

}  // namespace sim::output
