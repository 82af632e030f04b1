# cmake -DAR=... -DOUTPUT=lib.a -DARCHIVES="a.a;b.a" -P merge_archives.cmake: one static
# library holding every member of ARCHIVES, written with ar's MRI script.
set(script "CREATE ${OUTPUT}.tmp\n")
foreach(archive IN LISTS ARCHIVES)
    string(APPEND script "ADDLIB ${archive}\n")
endforeach()
string(APPEND script "SAVE\nEND\n")
file(WRITE ${OUTPUT}.mri "${script}")
file(REMOVE ${OUTPUT}.tmp)
execute_process(COMMAND ${AR} -M INPUT_FILE ${OUTPUT}.mri RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "merging ${ARCHIVES} failed: ${errors}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
