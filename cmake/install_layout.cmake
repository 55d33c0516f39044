# What "cmake --install" and the packages install, and where.
#
# Linux (prefix /usr for the .deb, /usr/local by default):
#   bin/zubkimport, bin/zubkimport-job         the program (zubkimport --job is the scheduled
#                                              job) and the wrapper that earlier jobs call
#   lib/systemd/system/zubkimport@.service     a job per instance NAME, its settings in
#   lib/systemd/system/zubkimport@.timer       /etc/zubkimport/NAME.conf (examples/), and
#   lib/systemd/system/zubkimport-check@.service  its set-up check
#   share/man/man1/zubkimport.1.gz, zubkimport-job.1.gz
#   share/doc/zubkimport/                      README.md with the documents it links to under
#                                              docs/, the examples, copyright, changelog.gz
# Windows: one folder with zubkimport.exe, README.md, docs\ and examples\ beside each other.
#
# The README keeps its relative links in every installed copy: what it links to is installed
# in the same layout as in the sources (tests/check_install.cmake follows every link).

if(NOT WIN32)
    # systemd looks here for the units of packages (/usr/lib/systemd/system) and of local
    # installations (/usr/local/lib/systemd/system) alike. Not CMAKE_INSTALL_LIBDIR: on Debian
    # that is lib/<multiarch>.
    set(ZUBK_SYSTEMD_UNITDIR lib/systemd/system CACHE STRING
        "Where the systemd units are installed, relative to the prefix or absolute")

    # Debian wants manual pages and changelogs compressed with gzip -9n.
    find_program(ZUBK_GZIP gzip REQUIRED)
    set(compressed_dir ${CMAKE_CURRENT_BINARY_DIR}/compressed)
    set(compressed_files)
    foreach(pair docs/zubkimport.1:zubkimport.1.gz docs/zubkimport-job.1:zubkimport-job.1.gz
                 packaging/changelog:changelog.gz)
        string(REPLACE ":" ";" pair "${pair}")
        list(GET pair 0 source)
        list(GET pair 1 target)
        add_custom_command(OUTPUT ${compressed_dir}/${target}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
            COMMAND ${CMAKE_COMMAND} -DGZIP=${ZUBK_GZIP} -DINPUT=${PROJECT_SOURCE_DIR}/${source}
                -DOUTPUT=${compressed_dir}/${target} -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
            DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
            COMMENT "Compressing ${source}" VERBATIM)
        list(APPEND compressed_files ${compressed_dir}/${target})
    endforeach()
    add_custom_target(zubk_compressed_docs ALL DEPENDS ${compressed_files})

    # A stripped program (cmake --install --strip, and the .deb) also loses the compiler's
    # .comment and .note sections, as dh_strip does; the program's install rule came before.
    if(CMAKE_OBJCOPY)
        install(CODE "if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zubkimport\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
    endif()
    install(PROGRAMS examples/zubkimport-job DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${compressed_dir}/zubkimport.1.gz ${compressed_dir}/zubkimport-job.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES examples/zubkimport@.service examples/zubkimport@.timer
                  examples/zubkimport-check@.service
            DESTINATION ${ZUBK_SYSTEMD_UNITDIR})
    # A native Debian package has one changelog, named changelog.gz.
    install(FILES packaging/copyright ${compressed_dir}/changelog.gz
            DESTINATION ${ZUBK_INSTALL_DOCDIR})
endif()

install(FILES README.md DESTINATION ${ZUBK_INSTALL_DOCDIR})
install(FILES docs/compatibility.md docs/reliability.md docs/performance.md docs/performance.png
              docs/report.md docs/settings.md docs/bookings-file.md docs/scheduling.md
              docs/troubleshooting.md docs/developing.md docs/architecture.md
        DESTINATION ${ZUBK_INSTALL_DOCDIR}/docs)
# The database schema's scripts, once the sources have them.
install(DIRECTORY docs/schema DESTINATION ${ZUBK_INSTALL_DOCDIR}/docs OPTIONAL)
list(TRANSFORM ZUBK_EXAMPLES PREPEND examples/)
install(FILES ${ZUBK_EXAMPLES} DESTINATION ${ZUBK_INSTALL_DOCDIR}/examples)
