# Helpers of the image tests (cmake -P scripts): reading a linked firmware image with the
# arm-none-eabi binutils. Every script is called with
#   -DBOARD=sam7x|lpc17xx -DELF=<image>.elf -DNM=... -DOBJDUMP=... -DOBJCOPY=... -DWORK_DIR=<scratch dir>
cmake_minimum_required(VERSION 3.25)

function(check_failed)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}")
endfunction()

function(require_image)
    if(NOT EXISTS "${ELF}")
        check_failed("${ELF} does not exist: build the images first (make images)")
    endif()
    file(MAKE_DIRECTORY ${WORK_DIR})
endfunction()

function(run_tool out)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        string(JOIN " " command ${ARGN})
        check_failed("'${command}' failed: ${error}")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

# Every named symbol of the image: sets sym_<name> to its value (decimal) in the caller and
# the list `symbol_names`. Thumb functions appear at their even address, as nm shows them.
macro(load_symbols)
    run_tool(nm_output ${NM} ${ELF})
    string(REPLACE "\n" ";" nm_lines "${nm_output}")
    set(symbol_names "")
    foreach(nm_line IN LISTS nm_lines)
        if(nm_line MATCHES "^([0-9a-f]+) [A-Za-z] ([A-Za-z_][A-Za-z0-9_]*)$")
            math(EXPR sym_${CMAKE_MATCH_2} "0x${CMAKE_MATCH_1}")
            list(APPEND symbol_names ${CMAKE_MATCH_2})
        endif()
    endforeach()
endmacro()

function(require_symbols)
    foreach(name ${ARGN})
        if(NOT DEFINED sym_${name})
            check_failed("${ELF} has no symbol ${name}")
        endif()
    endforeach()
endfunction()

# The contents of one section, as hex digits (two a byte).
function(section_hex out section)
    set(file ${WORK_DIR}/${section}.bin)
    file(REMOVE ${file})
    run_tool(ignored ${OBJCOPY} -O binary --only-section=${section} ${ELF} ${file})
    if(NOT EXISTS ${file})
        check_failed("${ELF} has no section ${section}")
    endif()
    file(READ ${file} hex HEX)
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# The little-endian 32-bit word number `index` of a hex dump.
function(word_at out hex index)
    math(EXPR offset "${index} * 8")
    string(LENGTH "${hex}" digits)
    math(EXPR needed "${offset} + 8")
    if(digits LESS needed)
        check_failed("word ${index} lies beyond the ${digits} hex digits read")
    endif()
    set(word 0)
    foreach(byte 3 2 1 0)
        math(EXPR at "${offset} + ${byte} * 2")
        string(SUBSTRING "${hex}" ${at} 2 pair)
        math(EXPR word "(${word} << 8) | 0x${pair}")
    endforeach()
    set(${out} ${word} PARENT_SCOPE)
endfunction()

function(to_hex out value)
    math(EXPR text "${value}" OUTPUT_FORMAT HEXADECIMAL)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Instructions an ARMv4T core (ARM7TDMI) does not have, as objdump names them. They are
# matched as whole mnemonics, with or without a condition suffix.
set(ARMV5_AND_LATER_MNEMONICS
    # ARMv5T
    blx clz bkpt ldc2 ldc2l stc2 stc2l mcr2 mrc2 cdp2
    # ARMv5TE, ARMv5TEJ
    ldrd strd pld mcrr mrrc qadd qsub qdadd qdsub bxj
    smlabb smlabt smlatb smlatt smlawb smlawt smlalbb smlalbt smlaltb smlaltt
    smulbb smulbt smultb smultt smulwb smulwt
    # ARMv6, ARMv6K
    ldrex ldrexb ldrexh ldrexd strex strexb strexh strexd clrex
    rev rev16 revsh sxtb sxth uxtb uxth sxtb16 uxtb16 sxtab sxtah uxtab uxtah sxtab16 uxtab16
    sel ssat usat ssat16 usat16 pkhbt pkhtb umaal usad8 usada8
    smlad smladx smlsd smlsdx smlald smlaldx smlsld smlsldx smmul smmulr smmla smmlar smmls smmlsr
    smuad smuadx smusd smusdx
    cps cpsie cpsid srs srsda srsdb srsia srsib rfe rfeda rfedb rfeia rfeib setend
    yield wfe wfi sev
    # ARMv7 and Thumb-2
    movw movt bfc bfi sbfx ubfx rbit mls sdiv udiv dmb dsb isb pli pldw dbg smc
    it ite itt itee itet itte ittt cbz cbnz tbb tbh)
foreach(prefix s q sh u uq uh)
    foreach(operation add16 add8 sub16 sub8 asx sax addsubx subaddx)
        list(APPEND ARMV5_AND_LATER_MNEMONICS ${prefix}${operation})
    endforeach()
endforeach()
set(CONDITION_SUFFIXES eq ne cs hs cc lo mi pl vs vc hi ls ge lt gt le al)
# The two encodings of "no operation" that ARMv4T has: mov r0, r0 and the Thumb mov r8, r8.
# objdump names them nop, like the ARMv6K hint instructions that share the mnemonic.
set(ARMV4T_NOP_ENCODINGS e1a00000 46c0)

# Lists, in `out`, every line of an objdump -d listing that an ARMv4T core could not run:
# a mnemonic of the table above, a nop that is the ARMv6K hint, or a 32-bit Thumb-2
# encoding (any 32-bit Thumb instruction other than bl, which Thumb-1 has).
function(find_armv5_and_later out listing)
    # Brackets and semicolons would confuse the list split; no mnemonic contains them.
    string(REGEX REPLACE "[][;]" "_" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(found "")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^ *([0-9a-f]+):\t([0-9a-f]+( [0-9a-f]+)?) *\t([a-z0-9.]+)")
            continue()
        endif()
        set(address ${CMAKE_MATCH_1})
        set(encoding ${CMAKE_MATCH_2})
        set(mnemonic ${CMAKE_MATCH_4})
        string(REGEX REPLACE "\\.[nw]$" "" base "${mnemonic}")
        set(bad FALSE)
        if(base IN_LIST ARMV5_AND_LATER_MNEMONICS)
            set(bad TRUE)
        else()
            string(LENGTH "${base}" length)
            if(length GREATER 2)
                math(EXPR stem_length "${length} - 2")
                string(SUBSTRING "${base}" 0 ${stem_length} stem)
                string(SUBSTRING "${base}" ${stem_length} 2 suffix)
                if(suffix IN_LIST CONDITION_SUFFIXES AND stem IN_LIST ARMV5_AND_LATER_MNEMONICS)
                    set(bad TRUE)
                endif()
            endif()
        endif()
        if(base MATCHES "^nop" AND NOT encoding IN_LIST ARMV4T_NOP_ENCODINGS)
            set(bad TRUE)
        endif()
        if(encoding MATCHES " " AND NOT base STREQUAL "bl")
            set(bad TRUE)
        endif()
        if(bad)
            list(APPEND found "${address}: ${encoding} ${mnemonic}")
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()
