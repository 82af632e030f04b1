# The example applications, and the stack size of each that links one of its own (bytes: the
# main stack on the LPC17xx, the user-mode stack on the SAM7X; the others keep the board's).
# examples/CMakeLists.txt builds them from this list, and the tests of the images read it as
# the header examples/example_list.h (tft32_include_example_list).
set(TFT32_EXAMPLES hello meter menu paragraph picture)
# The text paths run a few hundred bytes deep (the Unicode path's layout, the Persian
# rasteriser with highlight at size 2: 464 bytes in the menu): more than the LPC17xx's
# default 512-byte main stack leaves a margin for.
set(TFT32_EXAMPLE_STACK_SIZE_menu 1024)
set(TFT32_EXAMPLE_STACK_SIZE_paragraph 1024)

# Makes the list above includable by `target` as "examples/example_list.h": constexpr data,
# written at configure time (and only when it changes).
function(tft32_include_example_list target)
    set(rows "")
    foreach(example IN LISTS TFT32_EXAMPLES)
        set(stack_size 0)
        if(DEFINED TFT32_EXAMPLE_STACK_SIZE_${example})
            set(stack_size ${TFT32_EXAMPLE_STACK_SIZE_${example}})
        endif()
        string(APPEND rows "    {\"${example}\", ${stack_size}},\n")
    endforeach()
    set(header ${PROJECT_BINARY_DIR}/generated/examples/example_list.h)
    file(CONFIGURE OUTPUT ${header} @ONLY CONTENT
"// Generated from examples/examples.cmake; do not edit.
// The example applications, each with the stack size it links (0: the board's own stacks).
#pragma once

#include <cstdint>

namespace tft32_examples {

struct Example {
    const char* name;
    std::uint32_t stack_size;
};

inline constexpr Example kExamples[] = {
@rows@};

}  // namespace tft32_examples
")
    tft32_include_as(${target} PRIVATE examples/example_list.h ${header})
endfunction()
