# The firmware built for the PC, once per board: the same Source/ and board/<name> code,
# with the register helper routed to the simulated machine.
foreach(board IN LISTS TFT32_BOARDS)
    add_library(tft32_fw_${board} STATIC
        ${TFT32_FIRMWARE_SOURCES}
        ${TFT32_BOARD_SOURCES_${board}}
        ${CMAKE_SOURCE_DIR}/board/host/hw_host.cpp
        ${CMAKE_SOURCE_DIR}/board/host/demo_runner.cpp)
    target_include_directories(tft32_fw_${board} PUBLIC
        ${TFT32_FIRMWARE_INCLUDES}
        ${CMAKE_SOURCE_DIR}/board/${board}
        ${CMAKE_SOURCE_DIR}/board/host)
    target_compile_definitions(tft32_fw_${board} PUBLIC TFT32_HOST=1 PRIVATE TFT32_FIRMWARE_UNIT=1)
    target_link_libraries(tft32_fw_${board} PUBLIC sim_board sim_output)

    # Scene marks: every delay_ms reports its pause to the machine, then runs the real loop.
    add_library(tft32_scenes_${board} OBJECT ${CMAKE_SOURCE_DIR}/board/host/pause_hook.cpp)
    target_link_libraries(tft32_scenes_${board} PUBLIC tft32_fw_${board})
    target_link_options(tft32_scenes_${board} INTERFACE -Wl,--wrap=delay_ms)
endforeach()
