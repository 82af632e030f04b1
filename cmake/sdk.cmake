# The SDK of one board, from its cross build: `cmake --install build/<board> --prefix P`
# (make install runs it for both boards and the host tools) installs
#   P/lib/tft32/<board>/      libtft32.a (every layer and the board code in one archive),
#                             startup.o, the linker script
#   P/include/tft32/<board>/  the headers an application includes (cmake/install_headers.cmake)
#   P/lib/cmake/tft32/        the CMake package (tft32Config.cmake: tft32::<board>,
#                             tft32_add_image) and the toolchain files
#   P/bin/                    tft32-image (the post-link step), tft32-flash (scripts/flash)
#   P/share/tft32/            the showcase image, the project template of `tft32 new`, the
#                             flashing procedure for OpenOCD, the library's sources (source/)
set(sdk_dir ${PROJECT_BINARY_DIR}/sdk)
set(sdk_library ${sdk_dir}/libtft32.a)
set(sdk_layers bus driver fonts graphics latin persian)
if(TARGET tft32_unicode_${board})
    list(APPEND sdk_layers unicode)
endif()
set(archives "")
foreach(layer IN LISTS sdk_layers ITEMS board)
    list(APPEND archives $<TARGET_FILE:tft32_${layer}_${board}>)
endforeach()
# One archive from the layers' archives (ar's MRI script): the linker then finds every
# member whatever the order of the calls between layers.
add_custom_command(OUTPUT ${sdk_library}
    COMMAND ${CMAKE_COMMAND} -DAR=${CMAKE_AR} -DOUTPUT=${sdk_library} "-DARCHIVES=${archives}"
            -P ${TFT32_ROOT}/cmake/merge_archives.cmake
    DEPENDS ${TFT32_ROOT}/cmake/merge_archives.cmake ${archives}
    COMMENT "Merging the ${board} library into ${sdk_library}"
    VERBATIM)
add_custom_target(tft32_sdk_library_${board} ALL DEPENDS ${sdk_library})

install(FILES ${sdk_library} ${linker_script} DESTINATION lib/tft32/${board})
install(FILES $<TARGET_OBJECTS:tft32_startup_${board}> DESTINATION lib/tft32/${board} RENAME startup.o)
install(CODE "
    set(TFT32_ROOT \"${TFT32_ROOT}\")
    set(TFT32_LINK_ROOT \"${TFT32_LINK_ROOT}\")
    set(TFT32_HEADER_BOARD ${board})
    set(TFT32_HEADER_CXX \"${CMAKE_CXX_COMPILER}\")
    set(TFT32_HEADER_FLAGS \"${tft32_cpu_flags}\")
    set(TFT32_HEADER_LAYERS \"${sdk_layers}\")
    include(\"${TFT32_ROOT}/cmake/install_headers.cmake\")")
install(FILES
        ${TFT32_ROOT}/cmake/tft32Config.cmake ${TFT32_ROOT}/cmake/board_options.cmake
        ${TFT32_ROOT}/cmake/add_image.cmake ${TFT32_ROOT}/cmake/arm-none-eabi.cmake
        ${TFT32_ROOT}/cmake/toolchain-sam7x.cmake ${TFT32_ROOT}/cmake/toolchain-lpc17xx.cmake
    DESTINATION lib/cmake/tft32)
install(PROGRAMS ${TFT32_IMAGE_TOOL} DESTINATION bin)
install(PROGRAMS ${TFT32_ROOT}/scripts/flash DESTINATION bin RENAME tft32-flash)
install(FILES ${TFT32_ROOT}/scripts/openocd/tft32.cfg DESTINATION share/tft32/openocd)
install(DIRECTORY ${TFT32_ROOT}/templates/application DESTINATION share/tft32/templates)
# The library's sources, for the debugger: the archive's debug information names the files
# where they were built (ORIGIN records that folder), and the project's `make debug` maps it
# onto this copy, so stepping into the library still shows its lines once the tree is gone.
install(DIRECTORY ${TFT32_ROOT}/Source ${TFT32_ROOT}/board DESTINATION share/tft32/source
    FILES_MATCHING PATTERN "*.cpp" PATTERN "*.h" PATTERN "*.S" PATTERN "*.c")
install(CODE "file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/tft32/source/ORIGIN\" \"${TFT32_ROOT}\\n\")")
if(TARGET tft32_${board})
    install(FILES $<TARGET_FILE:tft32_${board}> DESTINATION share/tft32)
endif()
