# The firmware for one board, cross-built with arm-none-eabi: the library an application
# links (tft32::sam7x or tft32::lpc17xx) and, when tft32 is the top-level project, the
# showcase image and the examples built with it.
#
# The board is the toolchain's: cmake/toolchain-sam7x.cmake or cmake/toolchain-lpc17xx.cmake
# (the presets sam7x and lpc17xx) set TFT32_BOARD. An application's CMakeLists.txt:
#
#     add_subdirectory(path/to/tft32 tft32)
#     add_executable(app main.cpp)
#     target_link_libraries(app PRIVATE tft32::${TFT32_BOARD})
#     tft32_add_image(app)        # .elf, .map, .hex, .bin, boot checksum, size report
#
# tft32::<board> brings the driver, graphics, Latin and Persian text (every layer under
# Source/, public header lcd.h), the board's port code, its start-up code and linker script,
# and the compile and link options the chip needs.
if(NOT TFT32_BOARD AND TFT32_IMAGE)
    set(TFT32_BOARD ${TFT32_IMAGE})  # the older name of the setting
endif()
set(TFT32_BOARD ${TFT32_BOARD} CACHE STRING "Board of the firmware build: sam7x or lpc17xx")
if(NOT TFT32_BOARD IN_LIST TFT32_BOARDS)
    message(FATAL_ERROR "TFT32_BOARD is '${TFT32_BOARD}'; the boards are: ${TFT32_BOARDS} "
                        "(use -DCMAKE_TOOLCHAIN_FILE=<tft32>/cmake/toolchain-<board>.cmake, or a preset)")
endif()
if(NOT CMAKE_CXX_COMPILER MATCHES "arm-none-eabi")
    message(FATAL_ERROR "the ${TFT32_BOARD} firmware needs the cross toolchain: "
                        "cmake --preset ${TFT32_BOARD} (or -DCMAKE_TOOLCHAIN_FILE=<tft32>/cmake/toolchain-${TFT32_BOARD}.cmake)")
endif()

set(board ${TFT32_BOARD})
set(board_dir ${TFT32_ROOT}/board/${board})

if(board STREQUAL "sam7x")
    # ARM7TDMI, ARMv4T, ARM state only: nothing in the image is Thumb.
    set(cpu_flags -mcpu=arm7tdmi -marm)
    set(startup_source ${board_dir}/startup.S)
    set(linker_script ${board_dir}/sam7x256.ld)
    set(patch_boot_checksum OFF)
else()
    set(cpu_flags -mcpu=cortex-m3 -mthumb)
    set(startup_source ${board_dir}/startup.cpp)
    set(linker_script ${board_dir}/lpc1768.ld)
    # The LPC17xx boot ROM starts user code only if words 0-7 of the vectors sum to 0.
    set(patch_boot_checksum ON)
endif()

# What every unit for this chip is compiled with, ours and the application's.
# -g: debug information for gdb (tft32 emu --gdb, or a probe); it is not loaded, so the
# flash contents, .hex and .bin stay the same.
set(chip_options
    ${cpu_flags}
    -g
    -ffunction-sections -fdata-sections
    -funsigned-char
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit>)
set(TFT32_FIRMWARE_OPTIONS ${chip_options} -Wall -Wextra -Werror)
set(TFT32_BOARD_HW "")
tft32_add_firmware(${board})

add_library(tft32_startup_${board} OBJECT ${startup_source})
tft32_firmware_unit(tft32_startup_${board})
tft32_include_own(tft32_startup_${board} PRIVATE board/${board})
target_link_libraries(tft32_startup_${board} PRIVATE tft32_base_${board} tft32_traits_${board})

# Our own start-up code replaces the C runtime's (-nostartfiles); newlib-nano supplies the
# maths and the compiler's helpers. No system-call stubs are linked: anything that would
# need one (printf, malloc, exit) fails to link instead of being quietly stubbed out.
add_library(tft32_application_${board} INTERFACE)
add_library(tft32::${board} ALIAS tft32_application_${board})
target_sources(tft32_application_${board} INTERFACE $<TARGET_OBJECTS:tft32_startup_${board}>)
target_link_libraries(tft32_application_${board} INTERFACE tft32_firmware_${board} tft32_traits_${board} m)
target_compile_options(tft32_application_${board} INTERFACE ${chip_options})
target_link_options(tft32_application_${board} INTERFACE
    ${cpu_flags}
    --specs=nano.specs
    -nostartfiles
    -T${linker_script}
    -Wl,--gc-sections
    -Wl,--fatal-warnings
    -Wl,--print-memory-usage)
set(TFT32_LINKER_SCRIPT ${linker_script} CACHE INTERNAL "the board's linker script")
set(TFT32_PATCH_BOOT_CHECKSUM ${patch_boot_checksum} CACHE INTERNAL "whether images carry the LPC17xx boot checksum")

# The post-link tool (tools/image), a host program: this build's compiler targets the board,
# so the host's C++ compiler builds it here, into the build tree, from the same sources the
# host build tests. It reads and writes the ELF with libelf through the emulator's reader.
find_program(TFT32_HOST_CXX NAMES c++ g++ NO_CMAKE_FIND_ROOT_PATH)
if(NOT TFT32_HOST_CXX)
    message(FATAL_ERROR "the post-link step needs a host C++ compiler (c++ or g++): run scripts/install-deps")
endif()
set(image_tool_sources ${TFT32_ROOT}/tools/image/main.cpp ${TFT32_ROOT}/tools/image/post_link.cpp
    ${TFT32_ROOT}/tools/image/debug_info.cpp ${TFT32_ROOT}/sim/emu/elf_image.cpp)
set(image_tool_headers ${TFT32_ROOT}/tools/image/post_link.h ${TFT32_ROOT}/tools/image/debug_info.h
    ${TFT32_ROOT}/sim/emu/elf_image.h)
set(image_tool_includes ${TFT32_LINK_ROOT}/tft32-image)
foreach(folder sim/emu tools/image)
    get_filename_component(parent ${image_tool_includes}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${image_tool_includes}/${folder})
        file(CREATE_LINK ${TFT32_ROOT}/${folder} ${image_tool_includes}/${folder} SYMBOLIC)
    endif()
endforeach()
set(TFT32_IMAGE_TOOL ${PROJECT_BINARY_DIR}/host/tft32-image CACHE INTERNAL "the post-link tool")
add_custom_command(OUTPUT ${TFT32_IMAGE_TOOL}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/host
    COMMAND ${TFT32_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -Werror -I${image_tool_includes}
        ${image_tool_sources} -lelf -o ${TFT32_IMAGE_TOOL}
    DEPENDS ${image_tool_sources} ${image_tool_headers}
    COMMENT "Building the host tool tft32-image"
    VERBATIM)
add_custom_target(tft32_image_tool DEPENDS ${TFT32_IMAGE_TOOL})

# Makes `target` (an executable linking tft32::<board>) a firmware image: <target>.elf with
# its .map, and after linking the boot checksum (LPC17xx) into the ELF itself, the size
# report (tft32-image post-link), then .hex and .bin from that ELF (objcopy). A failed
# post-link step removes the ELF, and a failed step is run again by the next build, so no
# half-finished image is left looking up to date.
# STACK_SIZE n: the main stack (LPC17xx) or user-mode stack (SAM7X) in bytes, for an
# application that needs more than the board's default (512 and 1024).
function(tft32_add_image target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "STACK_SIZE" "")
    set_target_properties(${target} PROPERTIES SUFFIX .elf
        LINK_DEPENDS "${TFT32_LINKER_SCRIPT};${TFT32_IMAGE_TOOL}")
    add_dependencies(${target} tft32_image_tool)
    if(arg_STACK_SIZE)
        target_link_options(${target} PRIVATE -Wl,--defsym=tft32_stack_size=${arg_STACK_SIZE})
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
    if(TFT32_PATCH_BOOT_CHECKSUM)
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

if(PROJECT_IS_TOP_LEVEL)
    # The showcase: one application of the library like any other.
    add_executable(tft32_${board} ${TFT32_ROOT}/Source/demo/main.cpp)
    target_link_libraries(tft32_${board} PRIVATE tft32_demo_${board} tft32::${board})
    tft32_add_image(tft32_${board})
    # The tour of every operation: tft32_tour_<board>.elf (the target name is the layer's).
    add_executable(tft32_tour_image_${board} ${TFT32_ROOT}/Source/tour/main.cpp)
    set_target_properties(tft32_tour_image_${board} PROPERTIES OUTPUT_NAME tft32_tour_${board})
    target_link_libraries(tft32_tour_image_${board} PRIVATE tft32_tour_${board} tft32::${board})
    tft32_add_image(tft32_tour_image_${board})
    if(EXISTS ${TFT32_ROOT}/examples/CMakeLists.txt)
        add_subdirectory(${TFT32_ROOT}/examples ${PROJECT_BINARY_DIR}/examples)
    endif()
endif()
