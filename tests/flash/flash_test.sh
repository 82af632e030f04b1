#!/usr/bin/env bash
# Tests of scripts/flash without a chip, through OpenOCD's dummy adapter.
#
#   flash_test.sh CASE BOARD IMAGE_DIR
#
# Cases: configuration (OpenOCD accepts the whole configuration), reaches_flash_step (the
# run gets as far as writing, where the dummy's missing chip stops it), refuses_bad_checksum
# (an LPC17xx image whose vector table would not boot is refused before OpenOCD starts),
# refuses_broken_configuration (a configuration OpenOCD rejects fails the check),
# refuses_other_boards_image (the other board's image is refused, naming the right board),
# refuses_image_outside_memory (a section stored past the chip's flash), refuses_bad_vector_table
# (a reset vector the core cannot start from), reports_no_connection (a chip that does not
# answer gives a reason, never an empty one).
set -uo pipefail

case_name="$1" board="$2" image_dir="$3"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
flash="$root/scripts/flash"
elf="$image_dir/$board/tft32_$board.elf"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

check_failed() {
    echo "FAIL: $*"
    echo "--- output ---"
    cat "$work/out"
    exit 1
}
run_flash() {
    timeout 120 "$flash" "$@" >"$work/out" 2>&1
    status=$?
}
expect_status() {  # zero | nonzero
    if [ "$1" = zero ] && [ "$status" -ne 0 ]; then check_failed "exit status $status, expected 0"; fi
    if [ "$1" = nonzero ] && [ "$status" -eq 0 ]; then check_failed "exit status 0, expected a failure"; fi
    if [ "$status" -eq 124 ]; then check_failed "timed out"; fi
}
expect_output() {
    grep -qF -- "$1" "$work/out" || check_failed "the output lacks: $1"
}
# A refused image is said in one line of our own.
expect_one_flash_line() {
    [ "$(grep -c '^flash: ' "$work/out")" -eq 1 ] || check_failed "expected one line from flash"
    ! grep -qE '^flash: .*: *$' "$work/out" || check_failed "a line ends without its reason"
}
reject_output() {
    if grep -qF -- "$1" "$work/out"; then check_failed "the output has: $1"; fi
}

[ -f "$elf" ] || { echo "no image $elf (build the board presets first, as make test does)"; exit 1; }

case "$case_name" in
    configuration)
        run_flash --board "$board" --elf "$elf" --adapter dummy --check
        expect_status zero
        expect_output "OpenOCD accepts the configuration for $board"
        [ "$board" != lpc17xx ] || expect_output "boot checksum of $elf is valid"
        ;;
    reaches_flash_step)
        run_flash --board "$board" --elf "$elf" --adapter dummy
        expect_status nonzero  # no chip behind the dummy
        expect_output "tft32 flash: writing $elf"
        # The write reached the flash driver, which found no chip to probe.
        expect_output "auto_probe failed"
        reject_output "invalid command"
        reject_output "written and verified"
        ;;
    refuses_bad_checksum)
        cp "$elf" "$work/bad.elf"
        arm-none-eabi-objcopy -O binary --only-section=.isr_vector "$elf" "$work/vectors.bin"
        # One more in word 7, the checksum: the sum is 1 instead of 0.
        byte=$(od -An -t u1 -j 28 -N 1 "$work/vectors.bin" | tr -d ' ')
        printf "\\x$(printf %02x $(( (byte + 1) & 0xFF )))" | dd of="$work/vectors.bin" bs=1 seek=28 conv=notrunc status=none
        arm-none-eabi-objcopy --update-section .isr_vector="$work/vectors.bin" "$work/bad.elf"
        run_flash --board lpc17xx --elf "$work/bad.elf" --adapter dummy --check
        expect_status nonzero
        expect_output "sum to 0x"
        reject_output "Open On-Chip Debugger"  # OpenOCD never ran
        ;;
    refuses_other_boards_image)
        other=sam7x other_chip="AT91SAM7X"
        [ "$board" = sam7x ] && other=lpc17xx other_chip="LPC17xx"
        run_flash --board "$board" --elf "$image_dir/$other/tft32_$other.elf" --adapter dummy --check
        expect_status nonzero
        expect_output "is built for the $other_chip's"
        expect_output "flash it with --board $other"
        expect_one_flash_line
        reject_output "sum to"           # not the checksum's advice: the image is another chip's
        reject_output "Open On-Chip Debugger"
        ;;
    refuses_image_outside_memory)
        # .rodata stored 1 MB higher: past the flash on either chip.
        arm-none-eabi-objcopy --change-section-lma .rodata+0x100000 "$elf" "$work/moved.elf"
        run_flash --board "$board" --elf "$work/moved.elf" --adapter dummy --check
        expect_status nonzero
        expect_output "outside the"
        expect_output "flash"
        expect_one_flash_line
        reject_output "Open On-Chip Debugger"
        ;;
    refuses_bad_vector_table)
        cp "$elf" "$work/bad.elf"
        arm-none-eabi-objcopy -O binary --only-section=.isr_vector "$elf" "$work/vectors.bin"
        if [ "$board" = sam7x ]; then
            dd if=/dev/zero of="$work/vectors.bin" bs=4 count=1 conv=notrunc status=none  # the reset vector: 0
        else
            # The reset vector's Thumb bit cleared: the core would fault at once.
            byte=$(od -An -t u1 -j 4 -N 1 "$work/vectors.bin" | tr -d ' ')
            printf "\\x$(printf %02x $(( byte & 0xFE )))" | dd of="$work/vectors.bin" bs=1 seek=4 conv=notrunc status=none
        fi
        arm-none-eabi-objcopy --update-section .isr_vector="$work/vectors.bin" "$work/bad.elf"
        run_flash --board "$board" --elf "$work/bad.elf" --adapter dummy --check
        expect_status nonzero
        expect_output "reset vector"
        expect_one_flash_line
        reject_output "Open On-Chip Debugger"
        ;;
    reports_no_connection)
        # Behind the dummy adapter no LPC17xx core answers the debug port.
        run_flash --board "$board" --elf "$elf" --adapter dummy
        expect_status nonzero
        grep -qE "tft32 flash: no connection to the chip: [^ ]" "$work/out" ||
            check_failed "the failure has no reason after 'no connection to the chip:'"
        ;;
    refuses_broken_configuration)
        echo "this is not a command" >"$work/broken.cfg"
        run_flash --board "$board" --elf "$elf" --adapter "$work/broken.cfg" --check
        expect_status nonzero
        expect_output "OpenOCD does not accept the configuration"
        ;;
    *) echo "unknown case $case_name"; exit 2 ;;
esac
echo "PASS: $case_name $board"
