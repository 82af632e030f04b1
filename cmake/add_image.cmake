# tft32_add_image(<target> [STACK_SIZE n] [BOARD b]): makes `target` (an executable linking
# tft32::<board>) a firmware image: <target>.elf with its .map, and after linking the boot
# checksum (LPC17xx) into the ELF itself, the size report (tft32-image post-link), then .hex
# and .bin from that ELF (objcopy). A failed post-link step removes the ELF, and a failed step
# is run again by the next build, so no half-finished image is left looking up to date.
#
# STACK_SIZE n: the application's stack in bytes, the main stack (LPC17xx) or the user-mode
# stack (SAM7X), for one that needs more than the board's default (512 and 1024). An
# unoptimised build (Debug, or no build type) gets at least TFT32_DEBUG_STACK_SIZE bytes
# (3072): its frames are deeper (the examples and the showcase use up to 1.6 KB at -O0, under
# 0.5 KB optimised). `tft32 emu` reports running out as a stack overflow.
# BOARD b: the board, when it is not the toolchain's (TFT32_BOARD).
#
# Used by the tree's cross build and by the installed SDK, which set for each board
# TFT32_LINKER_SCRIPT_<board> and TFT32_PATCH_BOOT_CHECKSUM_<board>, and TFT32_IMAGE_TOOL
# (with TFT32_IMAGE_TOOL_TARGET where the build makes the tool).
set(TFT32_DEBUG_STACK_SIZE 3072 CACHE STRING
    "Smallest application stack of an unoptimised (Debug) firmware build, in bytes")

function(tft32_add_image target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "STACK_SIZE;BOARD" "")
    set(board ${TFT32_BOARD})
    if(arg_BOARD)
        set(board ${arg_BOARD})
    endif()
    if(NOT DEFINED TFT32_LINKER_SCRIPT_${board})
        message(FATAL_ERROR "tft32_add_image(${target}): no board '${board}' in this build (sam7x or lpc17xx)")
    endif()
    if(arg_STACK_SIZE AND NOT arg_STACK_SIZE MATCHES "^[1-9][0-9]*$")
        message(FATAL_ERROR "tft32_add_image(${target}): STACK_SIZE is '${arg_STACK_SIZE}', not a number of bytes")
    endif()
    set_target_properties(${target} PROPERTIES SUFFIX .elf
        LINK_DEPENDS "${TFT32_LINKER_SCRIPT_${board}};${TFT32_IMAGE_TOOL}")
    if(TFT32_IMAGE_TOOL_TARGET)
        add_dependencies(${target} ${TFT32_IMAGE_TOOL_TARGET})
    endif()

    set(optimised "$<CONFIG:Release,MinSizeRel,RelWithDebInfo>")
    set(debug_stack ${TFT32_DEBUG_STACK_SIZE})
    if(arg_STACK_SIZE GREATER debug_stack)
        set(debug_stack ${arg_STACK_SIZE})
    endif()
    if(arg_STACK_SIZE)
        target_link_options(${target} PRIVATE
            "-Wl,--defsym=tft32_stack_size=$<IF:${optimised},${arg_STACK_SIZE},${debug_stack}>")
    else()
        target_link_options(${target} PRIVATE "$<$<NOT:${optimised}>:-Wl,--defsym=tft32_stack_size=${debug_stack}>")
    endif()

    get_target_property(out_dir ${target} BINARY_DIR)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    set(map_file ${out_dir}/${name}.map)
    set(elf $<TARGET_FILE:${target}>)
    set(hex_file ${out_dir}/${name}.hex)
    set(bin_file ${out_dir}/${name}.bin)
    if(TFT32_PATCH_BOOT_CHECKSUM_${board})
        set(checksum_option --boot-checksum)
    else()
        set(checksum_option "")
    endif()
    target_link_options(${target} PRIVATE -Wl,-Map=${map_file})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${TFT32_IMAGE_TOOL} post-link --elf ${elf} --map ${map_file} ${checksum_option}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${hex_file} ${bin_file}
        COMMAND ${CMAKE_OBJCOPY} -O ihex ${elf} ${hex_file}
        COMMAND ${CMAKE_OBJCOPY} -O binary ${elf} ${bin_file}
        BYPRODUCTS ${hex_file} ${bin_file} ${out_dir}/${name}.size.txt
        VERBATIM)
endfunction()
