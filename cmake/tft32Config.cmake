# The installed tft32 SDK for CMake: find_package(tft32 CONFIG) in a cross build configured
# with one of the toolchain files beside this file (toolchain-sam7x.cmake or
# toolchain-lpc17xx.cmake, which set TFT32_BOARD) gives
#
#   tft32::sam7x, tft32::lpc17xx   the firmware of each installed board: the headers (lcd.h,
#                                  colour.h, board/traits.h, ...), the static library, the
#                                  start-up code, the linker script and the chip's options
#   tft32_add_image(target [STACK_SIZE n] [BOARD b])
#                                  .elf, .map, .hex, .bin, boot checksum, size report
#
#     find_package(tft32 CONFIG REQUIRED)
#     add_executable(app main.cpp)
#     target_link_libraries(app PRIVATE tft32::${TFT32_BOARD})
#     tft32_add_image(app STACK_SIZE 1024)
#
# Everything is found relative to this file, so the installed tree may be moved as a whole.
if(TARGET tft32::sam7x OR TARGET tft32::lpc17xx)
    return()
endif()
get_filename_component(_tft32_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

if(NOT CMAKE_CXX_COMPILER MATCHES "arm-none-eabi")
    set(tft32_FOUND FALSE)
    set(tft32_NOT_FOUND_MESSAGE "tft32 builds firmware: configure with its toolchain file, "
        "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/toolchain-<sam7x|lpc17xx>.cmake")
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/board_options.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/add_image.cmake)
set(TFT32_IMAGE_TOOL ${_tft32_prefix}/bin/tft32-image)
set(TFT32_IMAGE_TOOL_TARGET "")
set(TFT32_INSTALLED_BOARDS "")
foreach(_tft32_board sam7x lpc17xx)
    set(_tft32_dir ${_tft32_prefix}/lib/tft32/${_tft32_board})
    if(NOT EXISTS ${_tft32_dir}/libtft32.a)
        continue()  # this board's firmware was not installed
    endif()
    tft32_board_options(${_tft32_board})
    add_library(tft32::${_tft32_board} INTERFACE IMPORTED)
    set_target_properties(tft32::${_tft32_board} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${_tft32_prefix}/include/tft32/${_tft32_board}
        INTERFACE_COMPILE_FEATURES cxx_std_20
        INTERFACE_COMPILE_OPTIONS "${tft32_chip_options}"
        INTERFACE_LINK_OPTIONS "${tft32_chip_link_options};-T${_tft32_dir}/${tft32_linker_script_name}"
        INTERFACE_LINK_LIBRARIES "${_tft32_dir}/startup.o;${_tft32_dir}/libtft32.a;m")
    set(TFT32_LINKER_SCRIPT_${_tft32_board} ${_tft32_dir}/${tft32_linker_script_name})
    set(TFT32_PATCH_BOOT_CHECKSUM_${_tft32_board} ${tft32_boot_checksum})
    list(APPEND TFT32_INSTALLED_BOARDS ${_tft32_board})
endforeach()
if(NOT TFT32_INSTALLED_BOARDS)
    set(tft32_FOUND FALSE)
    set(tft32_NOT_FOUND_MESSAGE "no board's firmware under ${_tft32_prefix}/lib/tft32")
elseif(TFT32_BOARD AND NOT TFT32_BOARD IN_LIST TFT32_INSTALLED_BOARDS)
    set(tft32_FOUND FALSE)
    set(tft32_NOT_FOUND_MESSAGE "the toolchain's board ${TFT32_BOARD} is not installed (installed: ${TFT32_INSTALLED_BOARDS})")
endif()
unset(_tft32_dir)
unset(_tft32_board)
