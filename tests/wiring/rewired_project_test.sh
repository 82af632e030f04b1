#!/usr/bin/env bash
# An application with a wiring of its own: the project `tft32 new` makes, configured with
# TFT32_WIRING pointing at a header that moves the bus pins on both boards (two such wirings),
# next to the same project on the boards' own wiring. Each rewired image must name its pins
# in its ELF file, draw the same screen on the emulator and put the same transactions on the bus (the
# decode of the bus pins as the panel sees them); stripped of its pin symbols, so that the
# emulator wires the board's own pins, it must not draw that screen (it really drives other
# pins). A wiring the port code cannot drive stops the build with a message naming the pin.
#   rewired_project_test.sh TFT32_BINARY WORK_DIR
set -euo pipefail
tft32="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# The same project (its name is on its screen) on the boards' own wiring and on two others.
mkdir plain moved near
# A wiring is compiled into the library's port code, and an installed SDK's libraries carry
# the boards' own wiring: the project builds this tree's library instead, with the wiring it
# is given (add_subdirectory, as the README's by-hand lines do).
tree="$(cd "$(dirname "$0")/../.." && pwd)"
new_project() {  # new_project NAME: `tft32 new NAME`, built against this tree
    "$tft32" new "$1" > "new-$1.log"
    cat > "$1/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project($1 C CXX ASM)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
add_subdirectory($tree tft32)
add_executable(app main.cpp)
set_target_properties(app PROPERTIES OUTPUT_NAME $1)
target_link_libraries(app PRIVATE tft32::\${TFT32_BOARD})
tft32_add_image(app STACK_SIZE 1024)
CMAKE
}
for dir in plain moved near; do (cd "$dir" && new_project app); done

# "moved": every pin elsewhere, the port code's general steps: the SAM7X's data word eight
# bits up PIOB, its control pins reversed at the bottom of PIOA; the LPC17xx's two lanes
# swapped, its control pins and reset low on port 2.
cat > moved.h <<'HEADER'
#define TFT32_SAM7X_D0 8
#define TFT32_SAM7X_CS 3
#define TFT32_SAM7X_RS 2
#define TFT32_SAM7X_WR 1
#define TFT32_SAM7X_RD 0
#define TFT32_LPC17XX_D0 15
#define TFT32_LPC17XX_D8 4
#define TFT32_LPC17XX_CS 0
#define TFT32_LPC17XX_RS 1
#define TFT32_LPC17XX_WR 2
#define TFT32_LPC17XX_RD 3
#define TFT32_LPC17XX_RST 5
HEADER
# "near": the fast steps with other constants: the SAM7X's data word still PB0-PB15 (its
# write_point block) with the control pins elsewhere on PIOA; the LPC17xx's lanes in order
# (its shift and bit-field insert) from P0.0 and P0.16.
cat > near.h <<'HEADER'
#define TFT32_SAM7X_CS 20
#define TFT32_SAM7X_RS 7
#define TFT32_SAM7X_WR 30
#define TFT32_SAM7X_RD 12
#define TFT32_LPC17XX_D0 0
#define TFT32_LPC17XX_D8 16
#define TFT32_LPC17XX_CS 12
#define TFT32_LPC17XX_RS 0
#define TFT32_LPC17XX_WR 7
#define TFT32_LPC17XX_RD 3
#define TFT32_LPC17XX_RST 13
HEADER

# The bus as the panel sees it, one line a strobe: WR or RD rising while CS is low, with RS
# and D15-D0 as they stood before that instant (a VCD file of tft32 emu --trace; the panel
# lets go of the lines at the very edge that ends its read).
decode() {
    awk '
        $1 == "$var" { name[$4] = $5; next }
        /^#/ { for (i = 0; i < 16; ++i) before[i] = level["D" i]; next }
        /^[01]/ {
            id = substr($0, 2); v = substr($0, 1, 1); n = name[id]
            if ((n == "WR" || n == "RD") && v == "1" && level[n] == "0" && level["CS"] == "0") {
                word = 0
                for (i = 15; i >= 0; --i) word = word * 2 + (before[i] == "1")
                printf "%s RS=%s %04X\n", n, level["RS"], word
            }
            level[n] = v
        }' "$1"
}

run() {  # run BOARD ELF OUT
    "$tft32" emu --board "$1" --elf "$2" --out "$3" --trace "$3/bus.vcd" --max-seconds 120 > "$3.log" 2>&1
}

pin_symbol() {  # the value of an absolute symbol, in decimal; nothing when it is absent
    local hex
    hex=$(arm-none-eabi-nm "$1" | awk -v s="$2" '$3 == s { print $1 }')
    if [ -n "$hex" ]; then echo $((16#$hex)); fi
}

build() {  # build DIR BOARD [cmake arguments]: the project in DIR/app for BOARD
    local dir="$1" board="$2"
    shift 2
    (cd "$dir/app" && cmake --preset "$board" -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/toolchain-$board.cmake" "$@" \
        > "../../configure-$dir-$board.log" &&
        cmake --build --preset "$board" > "../../build-$dir-$board.log") ||
        { cat "configure-$dir-$board.log" "build-$dir-$board.log"; exit 1; }
}

for board in sam7x lpc17xx; do
    build plain "$board"
    plain_elf="plain/app/build/$board/app.elf"
    mkdir -p "out-plain-$board"
    run "$board" "$plain_elf" "out-plain-$board" || { cat "out-plain-$board.log"; exit 1; }
    plain_scene="out-plain-$board/$board/scene-01.png"
    test -s "$plain_scene" || { echo "$board: no scene"; cat "out-plain-$board.log"; exit 1; }
    decode "out-plain-$board/bus.vcd" > "bus-plain-$board.txt"
    strobes=$(wc -l < "bus-plain-$board.txt")
    [ "$strobes" -gt 1000 ] || { echo "$board: only $strobes strobes decoded"; exit 1; }
    grep -q "^RD RS=1 9325" "bus-plain-$board.txt" || { echo "$board: the decode shows no identification read"; exit 1; }

    for wiring in moved near; do
        build "$wiring" "$board" -DTFT32_WIRING="$work/$wiring.h"
        elf="$wiring/app/build/$board/app.elf"
        out="out-$wiring-$board"

        # The image carries the wiring it was built with.
        case "$board-$wiring" in
            sam7x-moved) want="cs=3 rd=0 d0=8" ;;
            sam7x-near) want="cs=20 rd=12 d0=0" ;;
            lpc17xx-moved) want="cs=0 rd=3 d0=15" ;;
            lpc17xx-near) want="cs=12 rd=3 d0=0" ;;
        esac
        got="cs=$(pin_symbol "$elf" tft32_wiring_cs) rd=$(pin_symbol "$elf" tft32_wiring_rd) d0=$(pin_symbol "$elf" tft32_wiring_d0)"
        [ "$got" = "$want" ] || { echo "$board, $wiring: the image names its pins $got, not $want"; exit 1; }

        mkdir -p "$out"
        run "$board" "$elf" "$out" || { cat "$out.log"; exit 1; }
        grep -q "no violations" "$out.log" || { echo "$board, $wiring: bus timing"; cat "$out.log"; exit 1; }
        test -s "$out/$board/scene-01.png" || { echo "$board, $wiring: no scene"; cat "$out.log"; exit 1; }
        cmp -s "$plain_scene" "$out/$board/scene-01.png" ||
            { echo "$board, $wiring: the rewired image draws another screen"; exit 1; }
        decode "$out/bus.vcd" > "bus-$wiring-$board.txt"
        cmp -s "bus-plain-$board.txt" "bus-$wiring-$board.txt" ||
            { echo "$board, $wiring: the rewired bus differs"; diff "bus-plain-$board.txt" "bus-$wiring-$board.txt" | head; exit 1; }

        # Without its pin symbols the emulator wires the board's own pins, where the image
        # drives none of the moved ones: the screen must not come out the same.
        stripped="stripped-$wiring-$board.elf"
        arm-none-eabi-objcopy $(for s in d0 d8 cs rs wr rd rst; do printf -- '--strip-symbol=tft32_wiring_%s ' "$s"; done) \
            "$elf" "$stripped"
        [ -z "$(pin_symbol "$stripped" tft32_wiring_cs)" ]
        mkdir -p "out-stripped-$wiring-$board"
        run "$board" "$stripped" "out-stripped-$wiring-$board" || true
        stripped_scene="out-stripped-$wiring-$board/$board/scene-01.png"
        if [ -s "$stripped_scene" ] && cmp -s "$plain_scene" "$stripped_scene"; then
            echo "$board, $wiring: the image draws its screen on the board's own pins: the wiring did not move them"; exit 1
        fi
        echo "$board, $wiring: the same screen and the same $strobes strobes"
    done
done

# Refusals: a wiring the port code cannot drive stops the build, naming the pin.
refuse() {  # refuse BOARD "DEFINES" MESSAGE
    local dir="refused-$1-$(echo "$3" | tr -c 'a-zA-Z0-9' _)"
    rm -rf "$dir"
    new_project refused > /dev/null 2>&1 || true
    mv refused "$dir"
    printf '%b' "$2" > "$dir/wiring.h"
    (cd "$dir" && cmake --preset "$1" -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/toolchain-$1.cmake" \
        -DTFT32_WIRING="$PWD/wiring.h" > configure.log 2>&1) || { cat "$dir/configure.log"; exit 1; }
    if (cd "$dir" && cmake --build --preset "$1" > build.log 2>&1); then
        echo "$1: the build took a wiring it cannot drive: $2"; exit 1
    fi
    grep -qF "$3" "$dir/build.log" || { echo "$1: the refusal does not say: $3"; grep -m5 error "$dir/build.log"; exit 1; }
}
refuse sam7x '#define TFT32_SAM7X_WR 26\n' "wiring: TFT32_SAM7X_CS and TFT32_SAM7X_WR are the same pin"
refuse sam7x '#define TFT32_SAM7X_D0 17\n' "wiring: the data lane from TFT32_SAM7X_D0 runs past the top of PIOB"
refuse lpc17xx '#define TFT32_LPC17XX_D8 9\n' "wiring: the lanes from TFT32_LPC17XX_D0 and TFT32_LPC17XX_D8 share pins"
refuse lpc17xx '#define TFT32_LPC17XX_RST 40\n' "wiring: TFT32_LPC17XX_RST is not a pin of GPIO port 2"
echo "refusals: four wirings stopped at build time"
