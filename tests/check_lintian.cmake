# Runs lintian on the Debian package that the package.deb test left in PACKAGE_DIR and fails
# on every error; warnings and lower are shown, so that they are seen, but pass.
#
# cmake -DPACKAGE_DIR=... -DLINTIAN=... -P this file
file(GLOB packages "${PACKAGE_DIR}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${PACKAGE_DIR} (from the package.deb test): ${packages}")
endif()
execute_process(COMMAND "${LINTIAN}" --fail-on error --display-info --pedantic "${packages}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lintian found errors in ${packages} (${result}):\n${output}${errors}")
endif()
