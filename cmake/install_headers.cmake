# Run by `cmake --install` of a board's cross build: installs the headers an application
# includes, as it includes them ("lcd.h", "colour.h", "board/traits.h", "unicode/text.h", ...),
# into include/tft32/<board>/. The set is what the compiler reads for lcd.h, colour.h,
# board/traits.h and every header of the library's layers: the tree's include links
# (cmake/include_links.cmake) name each file by its include path.
# Set by the caller: TFT32_ROOT, TFT32_LINK_ROOT, TFT32_HEADER_BOARD, TFT32_HEADER_CXX,
# TFT32_HEADER_FLAGS, TFT32_HEADER_LAYERS.
set(board ${TFT32_HEADER_BOARD})
file(GLOB link_dirs LIST_DIRECTORIES true
    ${TFT32_LINK_ROOT}/tft32_*_${board}/INTERFACE ${TFT32_LINK_ROOT}/tft32_*_${board}/PUBLIC)
list(FILTER link_dirs EXCLUDE REGEX "/tft32_(demo|tour)_")
set(probe "#include \"lcd.h\"\n#include \"colour.h\"\n#include \"board/traits.h\"\n")
foreach(layer IN LISTS TFT32_HEADER_LAYERS)
    file(GLOB headers RELATIVE ${TFT32_ROOT}/Source ${TFT32_ROOT}/Source/${layer}/*.h)
    foreach(header IN LISTS headers)
        string(APPEND probe "#include \"${header}\"\n")
    endforeach()
endforeach()
set(work ${TFT32_LINK_ROOT}/../sdk)
file(MAKE_DIRECTORY ${work})
file(WRITE ${work}/headers_probe.cpp "${probe}")
set(include_flags "")
foreach(dir IN LISTS link_dirs)
    list(APPEND include_flags -I${dir})
endforeach()
execute_process(COMMAND ${TFT32_HEADER_CXX} -std=c++20 ${TFT32_HEADER_FLAGS} ${include_flags}
        -MM -MT probe ${work}/headers_probe.cpp
    OUTPUT_VARIABLE deps ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "tft32: the public headers of ${board} do not compile on their own:\n${errors}")
endif()
string(REGEX REPLACE "\\\\\n" " " deps "${deps}")
string(REGEX REPLACE "^probe:" "" deps "${deps}")
separate_arguments(deps UNIX_COMMAND "${deps}")
set(count 0)
foreach(file IN LISTS deps)
    if(file STREQUAL "${work}/headers_probe.cpp")
        continue()
    endif()
    string(REGEX MATCH "^${TFT32_LINK_ROOT}/[^/]+/[A-Z]+/(.+)$" matched "${file}")
    if(NOT matched)
        message(FATAL_ERROR "tft32: ${file}, read by the public headers, is outside the library's include paths")
    endif()
    set(name ${CMAKE_MATCH_1})
    get_filename_component(folder ${name} DIRECTORY)
    file(REAL_PATH ${file} real)
    file(INSTALL DESTINATION ${CMAKE_INSTALL_PREFIX}/include/tft32/${board}/${folder} TYPE FILE FILES ${real})
    get_filename_component(real_name ${real} NAME)
    get_filename_component(link_name ${name} NAME)
    if(NOT real_name STREQUAL link_name)
        # Included under another name than its own (board/traits.h is board/<board>/traits.h).
        file(RENAME $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/include/tft32/${board}/${folder}/${real_name}
                    $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/include/tft32/${board}/${name})
    endif()
    math(EXPR count "${count} + 1")
endforeach()
message(STATUS "tft32: ${count} headers of ${board} in ${CMAKE_INSTALL_PREFIX}/include/tft32/${board}")
