# The firmware, one library per layer, for one board: used by the image build (the real
# chip) and by the host build (against the simulated MCU), so both link the same layering.
#
#   demo ─► firmware (lcd.h) ─► unicode ─► persian ─► driver ─► bus ─► port (board/common/port.h)
#                                  latin ─► graphics ─► driver        fonts, base (types.h)
#   board/<name> implements the port operations (their inline steps, board/<name>/port_ops.h,
#   are seen with port.h); the driver and the demo also see
#   "board/traits.h" (which board, how the controller is identified, its start-up calls).
#
# Targets, for board B: tft32_<layer>_B for every layer, tft32_board_B (pins, timebase,
# clocks), tft32_firmware_B (every layer, "lcd.h"), tft32_demo_B (the showcase, without main),
# tft32_tour_B (the tour of every operation, without main).
# TFT32_FIRMWARE_OPTIONS: compile options of every firmware unit (the image's CPU flags,
# the fuzz build's instrumentation). TFT32_BOARD_HW: the target that implements the
# register-access helper on the host (hw::read32 and friends); empty for the chip.
include(${CMAKE_CURRENT_LIST_DIR}/include_links.cmake)

set(TFT32_BOARDS sam7x lpc17xx)
set(TFT32_FIRMWARE_LAYERS bus driver fonts graphics latin persian unicode demo tour)

function(tft32_firmware_unit target)
    target_compile_options(${target} PRIVATE ${TFT32_FIRMWARE_OPTIONS})
    target_compile_definitions(${target} PRIVATE TFT32_FIRMWARE_UNIT=1)
endfunction()

function(tft32_add_layer board layer)
    # P: the target prefix of the calling tft32_add_firmware.
    set(target ${P}_${layer}_${board})
    file(GLOB sources CONFIGURE_DEPENDS ${TFT32_ROOT}/Source/${layer}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/Source/(demo|tour)/(unicode_)?main\\.cpp$")
    add_library(${target} STATIC ${sources})
    tft32_firmware_unit(${target})
    tft32_include_as(${target} PUBLIC ${layer} ${TFT32_ROOT}/Source/${layer})
    target_link_libraries(${target} PUBLIC ${ARGN})
endfunction()

function(tft32_add_firmware board)
    set(b ${board})
    # Target names start with TFT32_FIRMWARE_PREFIX (default tft32), so that a build can hold
    # a second, differently compiled copy (the fuzz harnesses' instrumented one).
    set(P tft32)
    if(TFT32_FIRMWARE_PREFIX)
        set(P ${TFT32_FIRMWARE_PREFIX})
    endif()
    # What every layer may see: the shared types, the port operations and where the board
    # places code.
    add_library(${P}_base_${b} INTERFACE)
    tft32_include_as(${P}_base_${b} INTERFACE types.h ${TFT32_ROOT}/Source/types.h)
    tft32_include_as(${P}_base_${b} INTERFACE colour.h ${TFT32_ROOT}/Source/colour.h)
    tft32_include_own(${P}_base_${b} INTERFACE board/common/port.h)
    # The board's inline port steps behind port.h, and only what they are written with.
    tft32_include_as(${P}_base_${b} INTERFACE board/port_ops.h ${TFT32_ROOT}/board/${b}/port_ops.h)
    tft32_include_own(${P}_base_${b} INTERFACE board/common/hw.h)
    tft32_include_own(${P}_base_${b} INTERFACE board/${b}/pins.h)
    # The pin assignment: the board's, or the application's wiring header (docs/wiring.md).
    tft32_include_own(${P}_base_${b} INTERFACE board/${b}/wiring_default.h)
    tft32_include_own(${P}_base_${b} INTERFACE board/common/wiring.h)
    if(TFT32_WIRING)
        target_compile_definitions(${P}_base_${b} INTERFACE TFT32_WIRING="${TFT32_WIRING}")
    endif()
    tft32_include_own(${P}_base_${b} INTERFACE board/${b}/registers.h)
    tft32_include_as(${P}_base_${b} INTERFACE board/code_placement.h ${TFT32_ROOT}/board/${b}/code_placement.h)
    if(TFT32_BOARD_HW)
        target_compile_definitions(${P}_base_${b} INTERFACE TFT32_HOST=1)
    endif()
    add_library(${P}_traits_${b} INTERFACE)
    tft32_include_as(${P}_traits_${b} INTERFACE board/traits.h ${TFT32_ROOT}/board/${b}/traits.h)

    # The board: port operations, timebase and clocks; its registers stay its own.
    file(GLOB board_sources CONFIGURE_DEPENDS
        ${TFT32_ROOT}/board/common/*.cpp
        ${TFT32_ROOT}/board/${b}/port.cpp
        ${TFT32_ROOT}/board/${b}/timebase.cpp
        ${TFT32_ROOT}/board/${b}/system.cpp)
    add_library(${P}_board_${b} STATIC ${board_sources})
    tft32_firmware_unit(${P}_board_${b})
    tft32_include_own(${P}_board_${b} PRIVATE board/common)
    tft32_include_own(${P}_board_${b} PRIVATE board/${b})
    tft32_include_as(${P}_board_${b} PRIVATE board/selected ${TFT32_ROOT}/board/${b})
    target_link_libraries(${P}_board_${b} PUBLIC ${P}_base_${b} ${P}_traits_${b})
    if(TFT32_BOARD_HW)
        target_link_libraries(${P}_board_${b} PRIVATE ${TFT32_BOARD_HW})
    endif()

    # The bus calls the board's port operations: it links the board, without its headers.
    tft32_add_layer(${b} bus ${P}_base_${b} $<LINK_ONLY:${P}_board_${b}>)
    tft32_add_layer(${b} driver ${P}_bus_${b})
    target_link_libraries(${P}_driver_${b} PRIVATE ${P}_traits_${b})
    tft32_add_layer(${b} fonts ${P}_base_${b})
    tft32_add_layer(${b} graphics ${P}_driver_${b})
    tft32_add_layer(${b} latin ${P}_graphics_${b} ${P}_fonts_${b})
    tft32_add_layer(${b} persian ${P}_driver_${b} ${P}_fonts_${b})
    # Listed from the bottom up: the linker then places the layers' code and data in that
    # order, as the images have always had it.
    set(layers ${P}_bus_${b} ${P}_driver_${b} ${P}_fonts_${b} ${P}_graphics_${b} ${P}_latin_${b} ${P}_persian_${b})
    if(EXISTS ${TFT32_ROOT}/Source/unicode)
        tft32_add_layer(${b} unicode ${P}_persian_${b} ${P}_driver_${b} ${P}_fonts_${b})
        list(APPEND layers ${P}_unicode_${b})
    endif()

    add_library(${P}_firmware_${b} INTERFACE)
    tft32_include_as(${P}_firmware_${b} INTERFACE lcd.h ${TFT32_ROOT}/Source/lcd.h)
    target_link_libraries(${P}_firmware_${b} INTERFACE ${layers})

    tft32_add_layer(${b} demo ${P}_firmware_${b} ${P}_traits_${b})
    # The tour: every public operation with its edge cases (tft32_tour_B, without main).
    tft32_add_layer(${b} tour ${P}_firmware_${b} ${P}_traits_${b})
endfunction()
