# The reference check on a fixture with known faults (cmake -P): it must fail and name each
# undocumented member of the headers the entry header includes (and of a layer installed
# whole), and only those; and it must pass a header whose members are all documented.
#   ROOT, OUT, CXX, FIXTURE (the fixture's folder)
function(run_check entry expect_fail output_var)
    string(MAKE_C_IDENTIFIER "${entry}${ARGN}" folder)
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -DOUT=${OUT}/${folder} -DCXX=${CXX}
            -DINCLUDE_DIRS=${FIXTURE} "-DENTRY_HEADERS=${entry}" -DPUBLIC_PATHS=${FIXTURE}
            -DSTRIP_PATHS=${FIXTURE} -DSOURCE_ROOT=${FIXTURE} ${ARGN} -P ${ROOT}/cmake/reference.cmake
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    message(STATUS "check of ${entry} (exit ${status}):\n${output}")
    if(expect_fail AND status EQUAL 0)
        message(FATAL_ERROR "the check passed ${entry}, which has undocumented members")
    elseif(NOT expect_fail AND NOT status EQUAL 0)
        message(FATAL_ERROR "the check failed ${entry}, whose members are all documented")
    endif()
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

set(failures "")
macro(expect output pattern why)
    if(NOT "${output}" MATCHES "${pattern}")
        string(APPEND failures "  missing ${pattern}: ${why}\n")
    endif()
endmacro()
macro(expect_not output pattern why)
    if("${output}" MATCHES "${pattern}")
        string(APPEND failures "  unexpected ${pattern}: ${why}\n")
    endif()
endmacro()

run_check(app.h TRUE out)
expect("${out}" "undocumented: app.h:[0-9]+: warning: Member undocumented_in_the_entry_header"
    "an undocumented function of the entry header")
expect("${out}" "undocumented: part.h:[0-9]+: warning: Member UNDOCUMENTED_MACRO"
    "an undocumented macro of an included header")
expect("${out}" "undocumented: part.h:[0-9]+: warning: Member y"
    "an undocumented field of a documented struct")
expect("${out}" "3 undocumented public members" "the count")
expect_not("${out}" "Member documented_on_purpose|Compound DocumentedPoint|Member x " "documented members")
expect_not("${out}" "undocumented_but_never_included" "a header no entry header includes")

run_check("app.h|bare.h" TRUE out)
expect("${out}" "undocumented: bare.h:1: header without a /// @file comment"
    "a header whose members Doxygen would not check")

run_check(documented.h TRUE out -DLAYERS=layer)
expect("${out}" "undocumented: layer/installed.h:[0-9]+: warning: Member undocumented_in_an_installed_layer"
    "a header of an installed layer that no entry header includes")

run_check(documented.h FALSE out)

if(failures)
    message(FATAL_ERROR "the reference check missed faults:\n${failures}")
endif()
