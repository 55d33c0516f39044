# Installs the build into a fresh prefix and checks that the program, its job, manual pages,
# systemd units, README and examples land where they belong: on Linux where a command-line
# tool's files go, on Windows in one folder. Every relative link in the installed Markdown
# documents (README.md and what it links to) must lead to an installed file or folder.
#
# cmake -DBUILD_DIR=... -DPREFIX=... -DPROGRAM=... -DWINDOWS=... -P this file
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
if(WINDOWS)
    set(doc_dir "${PREFIX}")
    set(paths ${PROGRAM} README.md examples/zubkimport-job.cmd examples/zubkimport-task.xml)
else()
    set(doc_dir "${PREFIX}/share/doc/zubkimport")
    set(paths bin/${PROGRAM} bin/zubkimport-job
        share/man/man1/zubkimport.1.gz share/man/man1/zubkimport-job.1.gz
        lib/systemd/system/zubkimport@.service lib/systemd/system/zubkimport@.timer
        lib/systemd/system/zubkimport-check@.service
        share/doc/zubkimport/README.md share/doc/zubkimport/copyright
        share/doc/zubkimport/changelog.gz share/doc/zubkimport/examples/zubkimport-instance.conf)
endif()
foreach(path ${paths})
    if(NOT EXISTS "${PREFIX}/${path}")
        message(SEND_ERROR "not installed: ${path}")
    endif()
endforeach()
if(NOT WINDOWS)
    execute_process(COMMAND test -x "${PREFIX}/bin/zubkimport-job" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(SEND_ERROR "bin/zubkimport-job is not executable")
    endif()
endif()

# [text](target) and [text](target#anchor) with a relative target; links within the same
# document (#anchor) and to other sites are not files.
file(GLOB_RECURSE documents RELATIVE "${doc_dir}" "${doc_dir}/*.md")
if(NOT "README.md" IN_LIST documents)
    message(SEND_ERROR "no README.md in ${doc_dir}")
endif()
set(links_checked 0)
foreach(document ${documents})
    file(READ "${doc_dir}/${document}" text)
    get_filename_component(folder "${doc_dir}/${document}" DIRECTORY)
    # CMake lists break at ";" and keep unbalanced "[" "]" together: neither may stay.
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "<" text "${text}")
    string(REPLACE "]" ">" text "${text}")
    string(REGEX MATCHALL ">\\([^)]+\\)" links "${text}")
    foreach(link ${links})
        string(REGEX REPLACE "^>\\(([^)# ]*).*\\)$" "\\1" target "${link}")
        if(target STREQUAL "" OR target MATCHES "^[a-z]+:")
            continue()
        endif()
        math(EXPR links_checked "${links_checked} + 1")
        if(NOT EXISTS "${folder}/${target}")
            message(SEND_ERROR "${document} links to ${target}, which is not installed")
        endif()
    endforeach()
endforeach()
# The README links to at least the documents under docs/: a parser that finds no link at all
# would pass every layout.
if(links_checked LESS 3)
    message(SEND_ERROR "only ${links_checked} relative links found in ${documents}")
endif()
message(STATUS "${links_checked} relative links in ${documents} lead to installed files")
file(REMOVE_RECURSE "${PREFIX}")
