# Pictures of an application, converted from PNG when it is built:
#
#   tft32_add_picture(<target> PNG <file.png> NAME <name> [FORMAT rgb565|bitmap|bmp|picture|frame]
#                     [AT <x>,<y>] [DITHER])
#
# runs the converter (tools/picture, the same as `tft32 image`) into <name>.h in the build
# tree, which <target> includes as "<name>.h" (docs/image-formats.md). The converter is a
# host program: this build's compiler targets the board, so the host's C++ compiler builds
# it here (like the post-link tool of image.cmake), against libspng and zlib.
set(picture_tool_sources ${TFT32_ROOT}/tools/picture/main.cpp ${TFT32_ROOT}/tools/picture/picture.cpp
    ${TFT32_ROOT}/tools/picture/command.cpp ${TFT32_ROOT}/tools/common/generated_file.cpp)
set(picture_tool_headers ${TFT32_ROOT}/tools/picture/picture.h ${TFT32_ROOT}/tools/picture/command.h
    ${TFT32_ROOT}/tools/common/generated_file.h)
set(picture_tool_includes ${TFT32_LINK_ROOT}/tft32-picture)
foreach(folder tools/picture tools/common)
    get_filename_component(parent ${picture_tool_includes}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${picture_tool_includes}/${folder})
        file(CREATE_LINK ${TFT32_ROOT}/${folder} ${picture_tool_includes}/${folder} SYMBOLIC)
    endif()
endforeach()
set(TFT32_PICTURE_TOOL ${PROJECT_BINARY_DIR}/host/tft32-picture CACHE INTERNAL "the picture converter")
add_custom_command(OUTPUT ${TFT32_PICTURE_TOOL}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/host
    COMMAND ${TFT32_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -Werror -I${picture_tool_includes}
        ${picture_tool_sources} -lspng -lz -o ${TFT32_PICTURE_TOOL}
    DEPENDS ${picture_tool_sources} ${picture_tool_headers}
    COMMENT "Building the host tool tft32-picture"
    VERBATIM)
add_custom_target(tft32_picture_tool DEPENDS ${TFT32_PICTURE_TOOL})

function(tft32_add_picture target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "DITHER" "PNG;NAME;FORMAT;AT" "")
    if(NOT arg_PNG OR NOT arg_NAME)
        message(FATAL_ERROR "tft32_add_picture(${target}): PNG and NAME are required")
    endif()
    if(NOT arg_FORMAT)
        set(arg_FORMAT rgb565)
    endif()
    get_filename_component(png ${arg_PNG} ABSOLUTE)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-pictures)
    set(header ${folder}/${arg_NAME}.h)
    set(options --format ${arg_FORMAT} --name ${arg_NAME})
    if(arg_AT)
        list(APPEND options --at ${arg_AT})
    endif()
    if(arg_DITHER)
        list(APPEND options --dither)
    endif()
    add_custom_command(OUTPUT ${header}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${TFT32_PICTURE_TOOL} ${png} ${options} -o ${header}
        DEPENDS ${TFT32_PICTURE_TOOL} ${png}
        COMMENT "Converting ${arg_PNG} into ${arg_NAME}.h (${arg_FORMAT})"
        VERBATIM)
    target_sources(${target} PRIVATE ${header})
    target_include_directories(${target} PRIVATE ${folder})
endfunction()
