# The portable firmware: every unit under Source/ (generated font tables included).
file(GLOB_RECURSE TFT32_FIRMWARE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Source/*.cpp)
list(REMOVE_ITEM TFT32_FIRMWARE_SOURCES ${CMAKE_SOURCE_DIR}/Source/demo/main.cpp)
set(TFT32_FIRMWARE_MAIN ${CMAKE_SOURCE_DIR}/Source/demo/main.cpp)

set(TFT32_FIRMWARE_INCLUDES
    ${CMAKE_SOURCE_DIR}/Source
    ${CMAKE_SOURCE_DIR}/Source/bus
    ${CMAKE_SOURCE_DIR}/Source/driver
    ${CMAKE_SOURCE_DIR}/Source/graphics
    ${CMAKE_SOURCE_DIR}/Source/latin
    ${CMAKE_SOURCE_DIR}/Source/persian
    ${CMAKE_SOURCE_DIR}/Source/fonts
    ${CMAKE_SOURCE_DIR}/Source/demo
    ${CMAKE_SOURCE_DIR}/board/common)

# Board port code shared by the chip and the host build of that board.
set(TFT32_BOARD_SOURCES_sam7x
    ${CMAKE_SOURCE_DIR}/board/sam7x/port.cpp
    ${CMAKE_SOURCE_DIR}/board/sam7x/timebase.cpp
    ${CMAKE_SOURCE_DIR}/board/sam7x/system.cpp)
set(TFT32_BOARD_SOURCES_lpc17xx
    ${CMAKE_SOURCE_DIR}/board/lpc17xx/port.cpp
    ${CMAKE_SOURCE_DIR}/board/lpc17xx/timebase.cpp
    ${CMAKE_SOURCE_DIR}/board/lpc17xx/system.cpp)
set(TFT32_BOARDS sam7x lpc17xx)
