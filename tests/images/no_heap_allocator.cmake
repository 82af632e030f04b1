# The firmware has no heap: nothing in the image may allocate, free or grow a heap.
include(${CMAKE_CURRENT_LIST_DIR}/elf_tools.cmake)
require_image()
load_symbols()

set(heap_symbols malloc free calloc realloc _malloc_r _free_r _calloc_r _realloc_r
    _sbrk _sbrk_r sbrk __malloc_av_ __malloc_sbrk_base)
set(linked "")
foreach(name IN LISTS heap_symbols)
    if(DEFINED sym_${name})
        list(APPEND linked ${name})
    endif()
endforeach()
if(linked)
    string(JOIN ", " linked ${linked})
    check_failed("${ELF} links heap functions: ${linked} (see the .map for what pulled them in)")
endif()
