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
include(${CMAKE_CURRENT_LIST_DIR}/board_options.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/add_image.cmake)
tft32_board_options(${board})
set(startup_source ${board_dir}/${tft32_startup_name})
set(linker_script ${board_dir}/${tft32_linker_script_name})

set(TFT32_FIRMWARE_OPTIONS ${tft32_chip_options} -Wall -Wextra -Werror)
set(TFT32_BOARD_HW "")
tft32_add_firmware(${board})

add_library(tft32_startup_${board} OBJECT ${startup_source})
tft32_firmware_unit(tft32_startup_${board})
tft32_include_own(tft32_startup_${board} PRIVATE board/${board})
target_link_libraries(tft32_startup_${board} PRIVATE tft32_base_${board} tft32_traits_${board})

add_library(tft32_application_${board} INTERFACE)
add_library(tft32::${board} ALIAS tft32_application_${board})
target_sources(tft32_application_${board} INTERFACE $<TARGET_OBJECTS:tft32_startup_${board}>)
target_link_libraries(tft32_application_${board} INTERFACE tft32_firmware_${board} tft32_traits_${board} m)
target_compile_options(tft32_application_${board} INTERFACE ${tft32_chip_options})
target_compile_features(tft32_application_${board} INTERFACE cxx_std_20)
target_link_options(tft32_application_${board} INTERFACE ${tft32_chip_link_options} -T${linker_script})
set(TFT32_LINKER_SCRIPT_${board} ${linker_script} CACHE INTERNAL "the board's linker script")
set(TFT32_PATCH_BOOT_CHECKSUM_${board} ${tft32_boot_checksum} CACHE INTERNAL "whether images carry the LPC17xx boot checksum")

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
set(TFT32_IMAGE_TOOL_TARGET tft32_image_tool CACHE INTERNAL "the target that builds the post-link tool")
# The picture converter for applications' PNGs: tft32_add_picture.
include(${CMAKE_CURRENT_LIST_DIR}/picture.cmake)

if(PROJECT_IS_TOP_LEVEL)
    # The showcase: one application of the library like any other.
    add_executable(tft32_${board} ${TFT32_ROOT}/Source/demo/main.cpp)
    target_link_libraries(tft32_${board} PRIVATE tft32_demo_${board} tft32::${board})
    tft32_add_image(tft32_${board})
    # The tour of every operation: tft32_tour_<board>.elf (the target name is the layer's).
    add_executable(tft32_tour_image_${board} ${TFT32_ROOT}/Source/tour/main.cpp)
    set_target_properties(tft32_tour_image_${board} PROPERTIES OUTPUT_NAME tft32_tour_${board})
    target_link_libraries(tft32_tour_image_${board} PRIVATE tft32_tour_${board} tft32::${board})
    if(board STREQUAL "lpc17xx")
        # The tour drives every controller, the command-set ones through deeper calls: 1 KB
        # of main stack keeps it within three quarters of its stack (it peaks at 400 bytes).
        tft32_add_image(tft32_tour_image_${board} STACK_SIZE 1024)
    else()
        tft32_add_image(tft32_tour_image_${board})
    endif()
    # The tour's Unicode groups: tft32_tour_unicode_<board>.elf.
    add_executable(tft32_tour_unicode_image_${board} ${TFT32_ROOT}/Source/tour/unicode_main.cpp)
    set_target_properties(tft32_tour_unicode_image_${board} PROPERTIES OUTPUT_NAME tft32_tour_unicode_${board})
    target_link_libraries(tft32_tour_unicode_image_${board} PRIVATE tft32_tour_${board} tft32::${board})
    if(board STREQUAL "lpc17xx")
        tft32_add_image(tft32_tour_unicode_image_${board} STACK_SIZE 1024)  # as the tour's
    else()
        tft32_add_image(tft32_tour_unicode_image_${board})
    endif()
    if(board STREQUAL "sam7x" AND NOT CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
        # Every operation with every font and table: the 256 KB of flash hold it only built
        # for size. Other build types build it on request (and the linker says by how much).
        set_target_properties(tft32_tour_image_${board} PROPERTIES EXCLUDE_FROM_ALL TRUE)
        message(STATUS "tft32: the SAM7X tour image fits its flash only in MinSizeRel; not built by default")
    endif()
    if(EXISTS ${TFT32_ROOT}/examples/CMakeLists.txt)
        add_subdirectory(${TFT32_ROOT}/examples ${PROJECT_BINARY_DIR}/examples)
    endif()
    include(${CMAKE_CURRENT_LIST_DIR}/sdk.cmake)
endif()
