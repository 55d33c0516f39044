# Builds the Windows ZIP of this build and checks its layout: everything inside one top folder
# "zubkimport", so that unpacking it into C:\Program Files\ gives
# C:\Program Files\zubkimport\zubkimport.exe, where the README and the example job expect it.
#
# cmake -DBUILD_DIR=... -DSCRATCH=... -DVERSION=... -DCPACK=... -P this file
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CPACK}" -G ZIP -B "${SCRATCH}" WORKING_DIRECTORY "${BUILD_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack -G ZIP failed (${result}):\n${output}")
endif()
set(zip "${SCRATCH}/zubkimport-${VERSION}-win64.zip")
if(NOT EXISTS "${zip}")
    file(GLOB made "${SCRATCH}/*.zip")
    message(FATAL_ERROR "expected ${zip}, cpack made: ${made}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${zip}" RESULT_VARIABLE result
                OUTPUT_VARIABLE listing)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot list ${zip}: ${result}")
endif()
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "^$")
foreach(entry ${entries})
    if(NOT entry MATCHES "^zubkimport/")
        message(SEND_ERROR "outside the folder zubkimport/: ${entry}")
    endif()
endforeach()
foreach(expected zubkimport/zubkimport.exe zubkimport/README.md
                 zubkimport/docs/compatibility.md zubkimport/docs/reliability.md
                 zubkimport/docs/performance.md zubkimport/docs/report.md
                 zubkimport/examples/zubkimport-job.cmd zubkimport/examples/zubkimport-task.xml)
    if(NOT expected IN_LIST entries)
        message(SEND_ERROR "not in the ZIP: ${expected}\nits entries: ${entries}")
    endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
