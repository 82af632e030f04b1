# The ARM7TDMI is an ARMv4T core: the SAM7X image may hold no instruction of a later
# architecture. The emulator's ARMv5 core would run them, the chip would not.
include(${CMAKE_CURRENT_LIST_DIR}/elf_tools.cmake)
require_image()

run_tool(listing ${OBJDUMP} -d ${ELF})
find_armv5_and_later(found "${listing}")
if(found)
    list(LENGTH found count)
    string(JOIN "\n  " found ${found})
    check_failed("${ELF} holds ${count} instructions an ARMv4T core does not have:\n  ${found}")
endif()
