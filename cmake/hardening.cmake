# Hardening of the programs we build for Linux, the flags Debian builds its packages with:
# position-independent executables, stack protection, fortified C library calls, and a
# Global Offset Table made read-only at start-up (relro, bindnow).
#
# Left out where they get in the way: with sanitizers or libFuzzer (which bring their own
# checks and do not mix with _FORTIFY_SOURCE), and on Windows, where mingw-w64 would need its
# own libssp for the stack protector.

option(ZUBK_HARDEN "Build Linux programs with Debian's hardening flags" ON)

if(ZUBK_HARDEN AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT ZUBK_SANITIZE AND NOT ZUBK_FUZZ)
    # Targets made after this are position independent; with policy CMP0083 (new since 3.14)
    # the executables are then also linked with -pie where the toolchain can.
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)

    target_compile_options(zubk_options INTERFACE -fstack-protector-strong)
    # _FORTIFY_SOURCE works only in optimised code and warns without it. Undefined first, as
    # some compilers (Ubuntu's) define it already and would warn about a second definition.
    target_compile_options(zubk_options INTERFACE
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    target_link_options(zubk_options INTERFACE "LINKER:-z,relro,-z,now")
endif()
