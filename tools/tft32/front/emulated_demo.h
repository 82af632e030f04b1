// The demo on a board's real firmware image, run by the emulator (shared by `tft32 emu`
// and `tft32 demo`).
#pragma once

#include <cstdint>
#include <string>

namespace tft32 {

struct EmulatedDemo {
    std::string command = "emu";  // names the messages: "tft32 <command>: ..."
    std::string board;
    std::string elf;  // empty: the image the presets build
    std::string controller = "9325";
    std::string out;  // empty: out, or out/<image name> for an application's image (--elf)
    bool sheet = false;  // write OUT/index.html, the contact sheet, even if none is there yet
    bool real_delays = false;
    bool per_instruction_model = false;
    int passes = 1;
    std::string trace;
    std::string trace_from, trace_to, trace_scenes;  // the trace window (empty: the whole run)
    bool trace_glitches = false;
    bool trace_vector = false;    // D[15:0] as one vector too (GTKWave; libsigrok 0.5 cannot read it)  // every data-line change, not only what stands at a control edge
    unsigned speed = 4;  // animation speed-up; 0 writes no animation
    // The run stops after this many instructions: a safety net above the virtual-time limit
    // (30 s of an LPC17xx main loop that never pauses is about 2 billion).
    std::uint64_t max_instructions = 5'000'000'000ull;
    unsigned max_seconds = 600;                         // ... or after this much wall-clock time
    // An application's run ends after this much virtual time, or this many scenes (each
    // per showcase pass with --passes); either is the normal end of an endless main loop.
    std::uint64_t max_virtual_ms = 30'000;
    unsigned max_scenes = 100;
    int gdb_port = -1;   // >= 0: serve gdb on 127.0.0.1:PORT (0: any free port) from reset
};

// True if the emulator is built in and the board's image can be found.
bool emulated_image_available(const std::string& board, const std::string& elf = {});
// Runs it; writes OUT/<board>/scene-NN.png, scenes.json and showcase.gif (animation.gif for
// an application); prints a line per scene. Returns the exit status: 0 when the image ends
// (idles, main returns) or reaches the virtual-time or scene limit, 1 on a fault or at the
// instruction or wall-clock limit, 2 for bad usage.
int run_emulated_demo(const EmulatedDemo& request);

}  // namespace tft32
