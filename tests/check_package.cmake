# Builds the Debian package of this build, unpacks it into a scratch folder as dpkg would
# install it, and runs the program from there: the package must hold a program that starts and
# answers without anything of the build tree, with its documents and examples where Debian
# keeps them. The package is left in OUTPUT for the lintian test (check_lintian.cmake).
#
# cmake -DBUILD_DIR=... -DSCRATCH=... -DOUTPUT=... -DVERSION=... -DCPACK=... -DDPKG_DEB=...
#       -DGZIP=... -DMAINTAINER_SCRIPTS_TEST=... -P this file
file(REMOVE_RECURSE "${SCRATCH}" "${OUTPUT}")
file(MAKE_DIRECTORY "${SCRATCH}/root" "${SCRATCH}/empty")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
    endif()
endfunction()

function(expect_equal what actual expected)
    if(NOT actual STREQUAL expected)
        message(SEND_ERROR "${what}: expected '${expected}', got '${actual}'")
    endif()
endfunction()

run("${CPACK}" -G DEB -B "${SCRATCH}/out" WORKING_DIRECTORY "${BUILD_DIR}")
file(GLOB packages "${SCRATCH}/out/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${SCRATCH}/out, found: ${packages}")
endif()
file(COPY "${packages}" DESTINATION "${OUTPUT}")
run("${DPKG_DEB}" -x "${packages}" "${SCRATCH}/root")

foreach(field Package Version Section Depends Suggests Maintainer)
    execute_process(COMMAND "${DPKG_DEB}" -f "${packages}" ${field}
                    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(control_${field} "${value}")
endforeach()
expect_equal("Package" "${control_Package}" "zubkimport")
expect_equal("Version" "${control_Version}" "${VERSION}")
expect_equal("Section" "${control_Section}" "database")
expect_equal("Suggests" "${control_Suggests}" "odbc-mariadb")
foreach(needed unixodbc adduser)
    if(NOT control_Depends MATCHES "(^|, )${needed}(,|$)")
        message(SEND_ERROR "Depends lacks ${needed}: ${control_Depends}")
    endif()
endforeach()

# The maintainer scripts make the account zubk once and reload systemd (the shell test runs
# them with stand-ins).
run("${DPKG_DEB}" -e "${packages}" "${SCRATCH}/control")
execute_process(COMMAND "${MAINTAINER_SCRIPTS_TEST}" "${SCRATCH}/control"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(SEND_ERROR "the maintainer scripts' test failed:\n${output}")
endif()
if(NOT control_Maintainer MATCHES "^[^<>]+ <[^<>@]+@[^<>@]+>$")
    message(SEND_ERROR "Maintainer is not \"Name <address>\": ${control_Maintainer}")
endif()

set(root "${SCRATCH}/root")
set(doc usr/share/doc/zubkimport)
foreach(path usr/bin/zubkimport usr/bin/zubkimport-job
             usr/share/man/man1/zubkimport.1.gz usr/share/man/man1/zubkimport-job.1.gz
             usr/lib/systemd/system/zubkimport@.service usr/lib/systemd/system/zubkimport@.timer
             usr/lib/systemd/system/zubkimport-check@.service
             ${doc}/README.md ${doc}/copyright ${doc}/changelog.gz
             ${doc}/docs/compatibility.md ${doc}/docs/reliability.md ${doc}/docs/performance.md
             ${doc}/docs/report.md
             ${doc}/examples/zubkimport-instance.conf ${doc}/examples/zubkimport.cron)
    if(NOT EXISTS "${root}/${path}")
        message(SEND_ERROR "not in the package: /${path}")
    endif()
endforeach()
foreach(path usr/share/man/man1/zubkimport.1 ${doc}/examples/zubkimport-job.cmd
             ${doc}/examples/zubkimport-job)
    if(EXISTS "${root}/${path}")
        message(SEND_ERROR "in the package, but should not be: /${path}")
    endif()
endforeach()

# Compressed as gzip -9n does: no file name and no time in the header (flags 0, time 0), best
# compression (2), so that the same text gives the same package; and the changelog's newest
# entry is for this version.
foreach(path usr/share/man/man1/zubkimport.1.gz usr/share/man/man1/zubkimport-job.1.gz
             ${doc}/changelog.gz)
    if(EXISTS "${root}/${path}")
        file(READ "${root}/${path}" header LIMIT 9 HEX)
        if(NOT header STREQUAL "1f8b08000000000002")
            message(SEND_ERROR "/${path} is not gzip -9n output (header ${header})")
        endif()
    endif()
endforeach()
execute_process(COMMAND "${GZIP}" -dc "${root}/${doc}/changelog.gz" OUTPUT_VARIABLE changelog
                RESULT_VARIABLE result)
expect_equal("gunzip of changelog.gz" "${result}" "0")
string(REGEX MATCH "^[^\n]*" first_entry "${changelog}")
if(NOT first_entry MATCHES "^zubkimport \\(${VERSION}\\) ")
    message(SEND_ERROR "the changelog's newest entry is not for ${VERSION}: ${first_entry}")
endif()
file(READ "${root}/${doc}/copyright" copyright)
if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
    message(SEND_ERROR "copyright is not in the machine-readable format")
endif()

# The packaged program, run as an operator would: from a folder of its own, with no data
# sources and a plain locale.
set(program "${root}/usr/bin/zubkimport")
set(environment "${CMAKE_COMMAND}" -E env LC_ALL=C "ODBCINI=${SCRATCH}/empty/odbc.ini")
execute_process(COMMAND ${environment} "${program}" --version WORKING_DIRECTORY "${SCRATCH}/empty"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
expect_equal("exit code of --version" "${result}" "0")
expect_equal("output of --version" "${output}" "zubkimport ${VERSION}\n")
expect_equal("errors of --version" "${errors}" "")

execute_process(COMMAND ${environment} "${program}" WORKING_DIRECTORY "${SCRATCH}/empty"
                RESULT_VARIABLE result OUTPUT_VARIABLE output)
expect_equal("exit code without arguments or parameter file" "${result}" "5")

file(REMOVE_RECURSE "${SCRATCH}")
