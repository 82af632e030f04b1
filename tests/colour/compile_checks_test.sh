#!/usr/bin/env bash
# Compiles one small unit per case against colour.h: the in-range ones must compile, the
# out-of-range ones must not, and their error must name the check that caught them.
#   compile_checks_test.sh CXX SOURCE_DIR [EXTRA_FLAGS...]
set -uo pipefail
cxx="$1" source_dir="$2"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# expected|expression (the expected check's name, or "ok")
cases=(
    "ok|tft32::rgb565(0, 0, 0)"
    "ok|tft32::rgb565(255, 255, 255)"
    "ok|tft32::colour(0)"
    "ok|tft32::colour(0xFFFF)"
    "ok|tft32::colours::dark_blue"
    "red_green_or_blue_outside_0_to_255|tft32::rgb565(256, 0, 0)"
    "red_green_or_blue_outside_0_to_255|tft32::rgb565(0, -1, 0)"
    "red_green_or_blue_outside_0_to_255|tft32::rgb565(0, 0, 1000)"
    "rgb565_value_outside_0_to_0xFFFF|tft32::colour(0x10000)"
    "rgb565_value_outside_0_to_0xFFFF|tft32::colour(-1)"
)
failures=0
for entry in "${cases[@]}"; do
    expected="${entry%%|*}" expression="${entry#*|}"
    printf '#include "colour.h"\nvoid fill(int);\nvoid draw() { fill(%s); }\n' "$expression" >"$work/unit.cpp"
    if "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror "$@" -I"$source_dir" "$work/unit.cpp" >"$work/out" 2>&1; then
        compiled=1
    else
        compiled=0
    fi
    if [ "$expected" = ok ]; then
        [ "$compiled" -eq 1 ] || { echo "FAIL: $expression does not compile:"; cat "$work/out"; failures=$((failures + 1)); }
    elif [ "$compiled" -eq 1 ]; then
        echo "FAIL: $expression compiles"; failures=$((failures + 1))
    elif ! grep -q "$expected" "$work/out"; then
        echo "FAIL: $expression fails without naming $expected:"; cat "$work/out"; failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "PASS: ${#cases[@]} cases"
