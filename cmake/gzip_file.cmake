# Compresses one file as Debian wants manual pages and changelogs: gzip -9n, without the file's
# name and time in the header, so that the same text always gives the same bytes.
#
# cmake -DGZIP=/bin/gzip -DINPUT=file -DOUTPUT=file.gz -P gzip_file.cmake
execute_process(COMMAND "${GZIP}" -9n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}.part"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}.part")
    message(FATAL_ERROR "gzip -9n ${INPUT} failed: ${result}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
