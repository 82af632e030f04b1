// A scene the application asks for. On the chip nothing happens here; the emulator watches
// this function's entry and reads the name from its first argument, and the host build
// links its own (board/host/pause_hook.cpp) in its place.
#include "board/common/port.h"

extern "C" [[gnu::noinline]] void tft32_snapshot(const char* name) {
    // The asm takes the name, so that the call is neither dropped nor merged: an empty
    // function would otherwise be seen to have no effect at all.
    __asm__ volatile("" : : "r"(name) : "memory");
}
