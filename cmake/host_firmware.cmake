# The firmware built for the PC, once per board: the same layers and board/<name> code as
# the image, with the register helper routed to the simulated machine (board/host).
#
# tft32_fw_<board>: everything a test or a tool of that board links: the firmware, the demo,
# the tour, the host start-up and the demo and tour runners, and "board/selected/..." (the board's own headers, for
# tests that check its pins and clocks). tft32_scenes_<board>: the scene marks (every delay_ms
# and tft32_snapshot is reported to the machine) and the count-down pauses made at once, linked with --wrap.

# The register-access helper of the host: the same for both boards.
add_library(tft32_hw_host STATIC ${CMAKE_SOURCE_DIR}/board/host/hw_host.cpp)
tft32_include_own(tft32_hw_host PRIVATE board/common)
target_compile_definitions(tft32_hw_host PRIVATE TFT32_HOST=1)
target_link_libraries(tft32_hw_host PUBLIC sim_board)
set(TFT32_BOARD_HW tft32_hw_host)

foreach(board IN LISTS TFT32_BOARDS)
    tft32_add_firmware(${board})

    add_library(tft32_host_${board} STATIC
        ${CMAKE_SOURCE_DIR}/board/host/bring_up.cpp
        ${CMAKE_SOURCE_DIR}/board/host/demo_runner.cpp
        ${CMAKE_SOURCE_DIR}/board/host/tour_runner.cpp)
    tft32_include_own(tft32_host_${board} PUBLIC board/host)
    tft32_include_own(tft32_host_${board} PUBLIC board/common)
    tft32_include_own(tft32_host_${board} PUBLIC board/${board})
    tft32_include_as(tft32_host_${board} PUBLIC board/selected ${CMAKE_SOURCE_DIR}/board/${board})
    target_link_libraries(tft32_host_${board} PUBLIC
        tft32_demo_${board} tft32_tour_${board} tft32_firmware_${board} tft32_board_${board} sim_board sim_output)

    add_library(tft32_fw_${board} INTERFACE)
    target_link_libraries(tft32_fw_${board} INTERFACE tft32_host_${board})

    add_library(tft32_scenes_${board} OBJECT ${CMAKE_SOURCE_DIR}/board/host/pause_hook.cpp)
    target_link_libraries(tft32_scenes_${board} PUBLIC tft32_fw_${board})
    target_link_options(tft32_scenes_${board} INTERFACE -Wl,--wrap=delay_ms,--wrap=delay,--wrap=wait_delay,--wrap=tft32_snapshot)
endforeach()
