# What firmware for one board is compiled and linked with: the same for the tree's own
# cross build (cmake/image.cmake) and for an application built against the installed SDK
# (tft32Config.cmake), so that both make the same images.
#
# tft32_board_options(<board>) sets, in the caller's scope:
#   tft32_cpu_flags           the core's flags (compile and link)
#   tft32_chip_options        compile options of every unit for the chip, ours and the application's
#   tft32_chip_link_options   link options, all but the linker script
#   tft32_linker_script_name  the board's linker script (board/<board>/)
#   tft32_startup_name        its start-up code (board/<board>/)
#   tft32_boot_checksum       ON where the boot ROM wants the vector checksum (LPC17xx)
macro(tft32_board_options board)
    if("${board}" STREQUAL "sam7x")
        # ARM7TDMI, ARMv4T, ARM state only: nothing in the image is Thumb.
        set(tft32_cpu_flags -mcpu=arm7tdmi -marm)
        set(tft32_linker_script_name sam7x256.ld)
        set(tft32_startup_name startup.S)
        set(tft32_boot_checksum OFF)
        # The code run from SRAM (TFT32_RAMFUNC): under 16 KB optimised with both text paths, about 38 KB at -O0,
        # where the helpers it calls (the runs' among them) are not inlined
        # (board/sam7x/sam7x256.ld).
        set(tft32_board_link_options
            "-Wl,--defsym=tft32_ramfunc_limit=$<IF:$<CONFIG:Release,MinSizeRel,RelWithDebInfo>,16384,53248>")
    elseif("${board}" STREQUAL "lpc17xx")
        set(tft32_cpu_flags -mcpu=cortex-m3 -mthumb)
        set(tft32_linker_script_name lpc1768.ld)
        set(tft32_startup_name startup.cpp)
        # The LPC17xx boot ROM starts user code only if words 0-7 of the vectors sum to 0.
        set(tft32_boot_checksum ON)
        set(tft32_board_link_options "")
    else()
        message(FATAL_ERROR "tft32: no board '${board}' (the boards are sam7x and lpc17xx)")
    endif()
    # -g: debug information for gdb (tft32 emu --gdb, or a probe); it is not loaded, so the
    # flash contents, .hex and .bin stay the same.
    set(tft32_chip_options
        ${tft32_cpu_flags}
        -g
        -ffunction-sections -fdata-sections
        -funsigned-char
        $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit>)
    # Our own start-up code replaces the C runtime's (-nostartfiles); newlib-nano supplies the
    # maths and the compiler's helpers. No system-call stubs are linked: anything that would
    # need one (printf, malloc, exit) fails to link instead of being quietly stubbed out.
    set(tft32_chip_link_options
        ${tft32_cpu_flags}
        --specs=nano.specs
        -nostartfiles
        -Wl,--gc-sections
        -Wl,--fatal-warnings
        -Wl,--print-memory-usage
        ${tft32_board_link_options})
endmacro()
