#!/usr/bin/env bash
# The tree's own firmware built in Debug (at -O0, where code is larger and frames deeper) for
# one board: the examples link, run on the emulator to their end with no bus timing
# violation and no stack overflow, and draw the same screens as the reviewed references.
#   debug_examples_test.sh BOARD TREE WORK TFT32 COMPARE_SCENES EXAMPLE...
set -euo pipefail
board="$1" tree="$2" work="$3" tft32="$4" compare="$5"
shift 5
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $1"; [ -z "${2:-}" ] || cat "$2"; exit 1; }
log="$work/build.log"
cmake -S "$tree" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/toolchain-$board.cmake" \
    -DCMAKE_BUILD_TYPE=Debug > "$log" 2>&1 || fail "the Debug build does not configure" "$log"
cmake --build "$work/build" -j 2 --target "$@" >> "$log" 2>&1 || fail "the Debug examples do not link" "$log"
for example in "$@"; do
    log="$work/$example.log"
    "$tft32" emu --board "$board" --elf "$work/build/examples/$example.elf" --out "$work/out-$example" > "$log" 2>&1 ||
        fail "$example (Debug) does not run to its end" "$log"  # a fault or a limit exits 1
    grep -q "no violations" "$log" || fail "$example (Debug): bus timing" "$log"
    if grep -q "overflow" "$log"; then fail "$example (Debug): a stack overflowed" "$log"; fi
    # The Debug stack keeps a quarter of itself free, the margin the optimised builds keep.
    read -r used size < <(grep -oE "stack (main|user): [0-9]+ of [0-9]+" "$log" | awk '{print $3, $5}')
    [ $(( used * 4 )) -le $(( size * 3 )) ] || fail "$example (Debug): $used of $size stack bytes used" "$log"
    "$compare" "$tree/tests/golden/examples/$board/$example" "$work/out-$example/$board" > "$work/$example.compare" ||
        fail "$example (Debug) draws differently from its references" "$work/$example.compare"
    echo "$board $example (Debug): $(cat "$work/$example.compare"), $(grep -oE 'stack (main|user): [0-9]+ of [0-9]+' "$log")"
done
