#!/usr/bin/env bash
# The applications of project/ on both boards.
#   apps_test.sh build TFT32_SOURCE_DIR WORK   builds them for each board into WORK/<board>
#   apps_test.sh ends TFT32_BINARY WORK        runs each to its end: scenes, messages, exit codes
#   apps_test.sh gdb TFT32_BINARY WORK         a gdb-multiarch session in batch on each board
set -uo pipefail
mode="$1"
here="$(cd "$(dirname "$0")" && pwd)"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

case "$mode" in
build)
    source_dir="$2"; work="$3"
    for board in sam7x lpc17xx; do
        cmake -S "$here/project" -B "$work/$board" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
            -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-$board.cmake" -DTFT32_DIR="$source_dir" \
            > "$work-$board-configure.log" 2>&1 || { cat "$work-$board-configure.log"; exit 1; }
        cmake --build "$work/$board" > "$work-$board-build.log" 2>&1 || { cat "$work-$board-build.log"; exit 1; }
    done
    exit 0
    ;;

ends)
    tft32="$2"; work="$3"
    # board app "arguments" exit-code "what the last line of the run says" "scene names"
    cases=(
        "sam7x snapshots| |0|reached the idle loop at 0x[0-9A-F]* in tft32_idle|red,blue,The end"
        "lpc17xx snapshots| |0|reached the idle loop at 0x[0-9A-F]* in tft32_idle|red,blue,The end"
        "sam7x returns| |0|main returned (to 0x[0-9A-F]* in Reset_Handler|The end"
        "lpc17xx returns| |0|main returned (to 0x[0-9A-F]* in Reset_Handler|The end"
        "sam7x scene_limit|--max-scenes 3|0|still running after 3 scenes (the limit)|Pause of 200 ms,Pause of 200 ms,Pause of 200 ms"
        "lpc17xx scene_limit|--max-scenes 3|0|still running after 3 scenes (the limit)|Pause of 200 ms,Pause of 200 ms,Pause of 200 ms"
        # LCD_Init ends after 2.3 s of virtual time on the SAM7X, 0.75 s on the LPC17xx.
        "sam7x endless_loop|--max-virtual-ms 2600|0|still running after 2600 ms of virtual time (the limit) at|At the limit"
        "lpc17xx endless_loop|--max-virtual-ms 900|0|still running after 900 ms of virtual time (the limit) at|At the limit"
        "sam7x returns|--max-instructions 1000000|1|stopped after 1000[0-9]* instructions (the limit)|Where the run stopped"
        # The scene at each quarter turn, read back upright, equals the upright one turned.
        "sam7x turned| |0|reached the idle loop at 0x[0-9A-F]* in tft32_idle|upright,1 turned as upright,2 turned as upright,3 turned as upright"
        "lpc17xx turned|--controller 9341|0|reached the idle loop at 0x[0-9A-F]* in tft32_idle|upright,1 turned as upright,2 turned as upright,3 turned as upright"
    )
    cd "$work" || exit 1
    rm -rf out
    for row in "${cases[@]}"; do
        IFS='|' read -r name arguments expected_exit said names <<< "$row"
        read -r board app <<< "$name"
        log="$work/$board-$app.log"
        # shellcheck disable=SC2086
        "$tft32" emu --board "$board" --elf "$board/$app.elf" --speed 0 --sheet $arguments > "$log" 2>&1
        status=$?
        [ "$status" -eq "$expected_exit" ] || fail "$name $arguments: exit $status, not $expected_exit"
        grep -q "scenes in out/$app/$board/ (.*$said" "$log" || fail "$name $arguments: the run does not say '$said'"
        json="out/$app/$board/scenes.json"
        got="$(grep -o '"name": "[^"]*"' "$json" 2>/dev/null | sed 's/"name": "\(.*\)"/\1/' | paste -sd, -)"
        [ "$got" = "$names" ] || fail "$name $arguments: scenes '$got', not '$names'"
        last=$(echo "$names" | tr ',' '\n' | wc -l)
        [ -s "out/$app/$board/scene-$(printf %02d "$last").png" ] || fail "$name $arguments: no scene-$last picture"
        [ -e "out/$app/$board/scene-$(printf %02d $((last + 1))).png" ] && fail "$name $arguments: a scene too many"
        grep -q "_Z" "$log" && fail "$name $arguments: a mangled name in the messages"
        grep -qi "showcase\|demo" "$log" && fail "$name $arguments: the messages speak of the demo"
        if [ "$expected_exit" -eq 0 ] && [ "${said#still running}" != "$said" ]; then
            grep -q "never reached tft32_idle; the run ended at the limit" "$log" || fail "$name: no word that the limit ended it"
        fi
        cp "$log" "$work/last-$board-$app.log"
    done
    # Each application's scenes are in a folder of its own, with its contact sheet; the
    # showcase's folder is left alone.
    [ ! -e out/sam7x ] && [ ! -e out/lpc17xx ] || fail "an application wrote into the showcase's out/<board>/"
    grep -q "sam7x/scene-02.png" out/snapshots/index.html 2>/dev/null || fail "no contact sheet of both boards in out/snapshots/"
    grep -q "lpc17xx/scene-03.png" out/snapshots/index.html 2>/dev/null || fail "no contact sheet of both boards in out/snapshots/"
    # A line for the endless loop at the end of its virtual time: the clock there.
    grep -q "0.900 s of virtual time" "$work/lpc17xx-endless_loop.log" || fail "the endless loop did not stop at 900 ms"
    [ "$failures" -eq 0 ] || exit 1
    echo "every end of a run on both boards: scenes, messages and exit codes as expected"
    exit 0
    ;;

gdb)
    tft32="$2"; work="$3"
    gdb=$(command -v gdb-multiarch) || { echo "no gdb-multiarch (scripts/install-deps installs it)"; exit 77; }
    for board in sam7x lpc17xx; do
        elf="$work/$board/debugged.elf"
        emu_log="$work/gdb-emu-$board.log"
        "$tft32" emu --board "$board" --elf "$elf" --gdb 0 --speed 0 --out "$work/gdb-out" > "$emu_log" 2>&1 &
        emu=$!
        port=""
        for _ in $(seq 600); do
            port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$emu_log")
            [ -n "$port" ] && break
            sleep 0.1
        done
        [ -n "$port" ] || { fail "$board: the emulator did not listen"; cat "$emu_log"; kill "$emu"; continue; }
        cat > "$work/session-$board.gdb" <<GDB
set pagination off
set confirm off
set remotetimeout 120
target remote 127.0.0.1:$port
break main
continue
echo @bt-main\n
bt
break debugged.cpp:20
continue
step
echo @bt-frame\n
bt
finish
echo @local\n
print total
watch frames_drawn
continue
delete
break tft32_idle
continue
echo @bt-idle\n
bt
print frames_drawn
kill
GDB
        transcript="$work/session-$board.txt"
        timeout 300 "$gdb" -nx -batch -x "$work/session-$board.gdb" "$elf" > "$transcript" 2>&1
        wait "$emu"
        expect() { grep -Eq "$1" "$transcript" || fail "$board: the session lacks '$1'"; }
        expect "^Breakpoint 1, main \(\) at "
        expect "^@bt-main$"
        grep -A1 "^@bt-main$" "$transcript" | grep -q "^#0  main () at" || fail "$board: bt at the break in main does not show main"
        expect "^draw_frame \(index=(index@entry=)?0\) at .*debugged.cpp:"
        grep -A3 "^@bt-frame$" "$transcript" | grep -Eq "^#1 .* in main \(\) at .*debugged.cpp:20" ||
            fail "$board: bt in draw_frame does not lead back to main"
        expect "^Value returned is \\\$[0-9]+ = 10$"
        grep -A1 "^@local$" "$transcript" | grep -Eq '^\$[0-9]+ = (0|10)$' || fail "$board: print total gives no value"
        expect "^Old value = 1$"
        expect "^New value = 2$"
        expect "^draw_frame \(index=(index@entry=)?1\) at .*debugged.cpp:1[12]$"
        expect "^Breakpoint [0-9]+, tft32_idle \(\) at .*idle.cpp:"
        grep -A3 "^@bt-idle$" "$transcript" | grep -Eq "^#1 .* in main \(\) at .*debugged.cpp:22" ||
            fail "$board: bt at tft32_idle does not lead back to main"
        expect '^\$[0-9]+ = 3$'
        for wrong in "corrupt stack" "saturating.h" "tftlcd_draw_elliptic" "^warning:" "exited normally"; do
            grep -q "$wrong" "$transcript" && fail "$board: the session shows '$wrong'"
        done
        [ "$failures" -eq 0 ] || { echo "--- $board session:"; cat "$transcript"; echo "--- emulator:"; cat "$emu_log"; }
    done
    [ "$failures" -eq 0 ] || exit 1
    echo "gdb on both boards: break in main, bt, step, finish, a local, a watchpoint, break at tft32_idle"
    exit 0
    ;;
esac
echo "usage: apps_test.sh build|ends|gdb ..."
exit 2
