#!/usr/bin/env bash
# The user's steps of user_project_test.sh, run with the source tree hidden.
#   user_project_steps.sh SDK_PREFIX WORK_DIR HIDDEN_TREE
set -euo pipefail
sdk="$1" work="$2" tree="$3"
export PATH="$sdk/bin:$PATH"
mkdir -p "$work"
cd "$work"
fail() { echo "FAIL: $1"; [ -z "${2:-}" ] || cat "$2"; exit 1; }
if [ -e "$tree/CMakeLists.txt" ]; then echo "NOTE: the tree is still visible"; else echo "the source tree is hidden"; fi

tft32 new hello_board > new.log || fail "tft32 new failed" new.log
grep -q "make run BOARD=sam7x" new.log || fail "tft32 new did not say how to run the project" new.log
for f in CMakeLists.txt CMakePresets.json Makefile main.cpp README.md .gitignore; do
    [ -f "hello_board/$f" ] || fail "the project lacks $f"
done
grep -q "^/build/" hello_board/.gitignore || fail ".gitignore does not keep build/ out" hello_board/.gitignore
if grep -rn -e "$sdk" -e "$tree" -e "/tmp/" hello_board; then fail "the project names a path outside itself"; fi
for target in run flash debug; do grep -q "^$target:" hello_board/Makefile || fail "the Makefile has no $target target"; done
# A second project in the same folder is refused, and a bad name is a usage error.
if tft32 new hello_board 2> again.log; then fail "tft32 new overwrote a project"; fi
grep -q "exists and is not empty" again.log || fail "no reason for refusing" again.log
status=0; tft32 new 9lives 2> name.log || status=$?
[ "$status" -eq 2 ] || fail "a bad project name exited $status, not 2" name.log

cd hello_board
for board in sam7x lpc17xx; do
    for type in MinSizeRel Debug; do
        log="$work/run-$board-$type.log"
        make run BOARD="$board" BUILD_TYPE="$type" > "$log" 2>&1 || fail "$board $type: make run failed" "$log"
        grep -q "CMAKE_BUILD_TYPE:STRING=$type" "build/$board/CMakeCache.txt" || fail "$board: not a $type build"
        [ -f "build/$board/hello_board.hex" ] || fail "$board $type: no .hex" "$log"
        [ -s "out/$board/scene-01.png" ] || fail "$board $type: no scene drawn" "$log"
        grep -q " 1 scenes" "$log" || fail "$board $type: expected one scene" "$log"
        grep -q "idle loop" "$log" || fail "$board $type: the run did not end in the idle loop" "$log"
        grep -q "no violations" "$log" || fail "$board $type: bus timing" "$log"
        echo "$board $type: built and ran, $(grep -o '[0-9]* instructions,' "$log")"
    done
    # Debug frames are deeper: the stack is at least 3 KB there.
    grep -qE "stack (main|user): [0-9]+ of 3072 bytes used" "$work/run-$board-Debug.log" ||
        fail "$board Debug: the stack is not the Debug size" "$work/run-$board-Debug.log"

    # A stack far too small: reported as an overflow in a named function, with no free space claimed.
    log="$work/overflow-$board.log"
    cmake --preset "$board" -DCMAKE_BUILD_TYPE=MinSizeRel -DAPP_STACK_SIZE=64 > /dev/null
    cmake --build --preset "$board" > "$log" 2>&1 || fail "$board: the 64-byte-stack build failed" "$log"
    status=0; tft32 emu --board "$board" --elf "build/$board/hello_board.elf" --out out >> "$log" 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "$board: a 64-byte stack ran with status $status" "$log"
    grep -qE "stack overflow: the (main|user) stack \(64 bytes\) ran out at PC 0x[0-9A-F]+ in [A-Za-z_]" "$log" ||
        fail "$board: the overflow is not reported as one, in a named function" "$log"
    grep -qE "stack (main|user): overflowed" "$log" || fail "$board: the stack line does not say it overflowed" "$log"
    if grep -qE "of +64 bytes used" "$log"; then fail "$board: the stack line claims free space" "$log"; fi
    cmake --preset "$board" -DAPP_STACK_SIZE=1024 > /dev/null
    echo "$board: a 64-byte stack is reported as $(grep -o 'ran out at PC [^,]*' "$log" | head -n1)"

    # make flash checks the image for the board before OpenOCD runs; the dummy adapter has no chip.
    if command -v openocd > /dev/null; then
        log="$work/flash-$board.log"
        if make flash BOARD="$board" ADAPTER=dummy > "$log" 2>&1; then fail "$board: flashing a dummy adapter succeeded" "$log"; fi
        grep -q "is an image for the" "$log" || fail "$board: make flash did not check the image" "$log"
        grep -q "tft32 flash: " "$log" || fail "$board: make flash did not reach OpenOCD" "$log"
        if grep -qE "tft32 flash: [^:]*: *$" "$log"; then fail "$board: a flashing failure without its reason" "$log"; fi
        echo "$board: make flash checked the image and reached OpenOCD: $(grep -m1 'tft32 flash: ' "$log" | cut -c1-60)..."
    fi
    # make debug: gdb attached to the emulated board, stopped in main.
    if command -v gdb-multiarch > /dev/null; then
        log="$work/debug-$board.log"
        timeout 300 make debug BOARD="$board" GDB_PORT=0 \
            GDB_FLAGS="-batch -ex 'break main' -ex continue -ex bt -ex 'list tft32_idle' -ex kill" > "$log" 2>&1 ||
            fail "$board: make debug failed" "$log"
        grep -q "Breakpoint 1, main ()" "$log" || fail "$board: gdb did not stop in main" "$log"
        grep -q "^#0  main ()" "$log" || fail "$board: the backtrace does not begin in main" "$log"
        # The library's lines come from the SDK's copy of its sources: the tree is out of reach.
        grep -q 'void tft32_idle(void)' "$log" || fail "$board: gdb does not show the library's source lines" "$log"
        echo "$board: make debug stopped in main under gdb and shows the library's sources"
    fi
done

# The README's lines for a CMake project of one's own, configured with the SDK's toolchain
# file and its prefix and no build type.
cd "$work"
mkdir -p by_hand
cp hello_board/main.cpp by_hand/
cat > by_hand/CMakeLists.txt <<'LINES'
cmake_minimum_required(VERSION 3.25)
project(app C CXX ASM)
find_package(tft32 CONFIG REQUIRED)
add_executable(app main.cpp)
target_link_libraries(app PRIVATE tft32::${TFT32_BOARD})
tft32_add_image(app STACK_SIZE 1024)
LINES
for board in sam7x lpc17xx; do
    log="$work/by-hand-$board.log"
    cmake -S by_hand -B "by_hand/build-$board" -DCMAKE_TOOLCHAIN_FILE="$sdk/lib/cmake/tft32/toolchain-$board.cmake" \
        -DCMAKE_PREFIX_PATH="$sdk" > "$log" 2>&1 || fail "$board: the by-hand project does not configure" "$log"
    cmake --build "by_hand/build-$board" >> "$log" 2>&1 || fail "$board: the by-hand project does not build" "$log"
    tft32 emu --board "$board" --elf "by_hand/build-$board/app.elf" --out by_hand/out >> "$log" 2>&1 ||
        fail "$board: the by-hand image does not run" "$log"
    grep -q " 1 scenes" "$log" || fail "$board: the by-hand image drew no scene" "$log"
    echo "$board: the README's by-hand CMake lines build and run without a build type"
done
