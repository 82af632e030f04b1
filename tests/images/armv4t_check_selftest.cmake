# The ARMv4T check itself: a probe object with known later-architecture instructions
# between ARMv4T ones must be flagged at exactly the planted places.
include(${CMAKE_CURRENT_LIST_DIR}/elf_tools.cmake)
file(MAKE_DIRECTORY ${WORK_DIR})

# (instruction, state, flagged?) rows; the probe is assembled for ARMv7 so every row assembles.
set(rows
    "blx r3|arm|yes"
    "clz r0, r1|arm|yes"
    "ldrd r0, r1, [r2]|arm|yes"
    "strdeq r0, r1, [r2]|arm|yes"
    "pld [r0]|arm|yes"
    "bkpt 1|arm|yes"
    "rev r0, r1|arm|yes"
    "movw r0, #1|arm|yes"
    "wfi|arm|yes"
    ".inst 0xe320f000|arm|yes"
    "mov r0, r0|arm|no"
    "ldrh r0, [r1]|arm|no"
    "smull r0, r1, r2, r3|arm|no"
    "umlal r0, r1, r2, r3|arm|no"
    "teq r0, r1|arm|no"
    "bls .|arm|no"
    "bx lr|arm|no"
    "ldmia r0!, {r1, r2}|arm|no"
    "msr cpsr_c, #0xd3|arm|no"
    "cbz r0, 1f|thumb|yes"
    "add.w r0, r1, r2|thumb|yes"
    "sxtb r0, r1|thumb|yes"
    ".inst.n 0xbf00|thumb|yes"
    "mov r8, r8|thumb|no"
    "bl 1f|thumb|no"
    "lsls r0, r1, #2|thumb|no")

set(source ".syntax unified\n.arch armv7-a\n")
foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 instruction)
    list(GET fields 1 state)
    list(GET fields 2 flagged)
    list(APPEND ${state}_rows "${instruction}|${flagged}")
endforeach()

# ARM rows first, then the Thumb rows; each row is checked on its own listing line.
string(APPEND source ".arm\n")
foreach(row IN LISTS arm_rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 instruction)
    string(APPEND source "${instruction}\n")
endforeach()
string(APPEND source ".thumb\n")
foreach(row IN LISTS thumb_rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 instruction)
    string(APPEND source "${instruction}\n")
endforeach()
string(APPEND source "1: mov r8, r8\n")
file(WRITE ${WORK_DIR}/probe.s "${source}")
run_tool(ignored ${AS} ${WORK_DIR}/probe.s -o ${WORK_DIR}/probe.o)
run_tool(listing ${OBJDUMP} -d ${WORK_DIR}/probe.o)

# One listing line per row, in order, and the branch target at the end.
string(REGEX MATCHALL "\n *[0-9a-f]+:\t[^\n]*" instruction_lines "${listing}")
list(LENGTH instruction_lines line_count)
list(LENGTH rows row_count)
math(EXPR expected_count "${row_count} + 1")
if(NOT line_count EQUAL expected_count)
    check_failed("the probe disassembled into ${line_count} lines, expected ${expected_count}:\n${listing}")
endif()
set(index 0)
set(mistakes "")
foreach(row IN LISTS arm_rows thumb_rows)
    list(GET instruction_lines ${index} line)
    string(REGEX REPLACE "^\n" "" line "${line}")
    find_armv5_and_later(found "${line}")
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 instruction)
    list(GET fields 1 flagged)
    if(flagged STREQUAL "yes" AND NOT found)
        list(APPEND mistakes "missed: ${instruction} (${line})")
    elseif(flagged STREQUAL "no" AND found)
        list(APPEND mistakes "flagged wrongly: ${instruction} (${line})")
    endif()
    math(EXPR index "${index} + 1")
endforeach()
if(mistakes)
    string(JOIN "\n  " mistakes ${mistakes})
    check_failed("the ARMv4T check is wrong:\n  ${mistakes}")
endif()
