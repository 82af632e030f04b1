# Globals get their values from the image's data, not from code run before main: the
# initialiser table the start-up code walks is empty.
include(${CMAKE_CURRENT_LIST_DIR}/elf_tools.cmake)
require_image()
load_symbols()
require_symbols(__init_array_start__ __init_array_end__)

math(EXPR bytes "${sym___init_array_end__} - ${sym___init_array_start__}")
if(NOT bytes EQUAL 0)
    math(EXPR count "${bytes} / 4")
    run_tool(headers ${OBJDUMP} -s -j .init_array ${ELF})
    check_failed("${ELF} runs ${count} static initialiser(s) before main, see the .map for their "
                 "objects (the .init_array lines):\n${headers}")
endif()
