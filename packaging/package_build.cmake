# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# The build behind the Debian package (-DTARSIKO_PACKAGE_BUILD=ON, as
# "./dev package" configures it): Debian's own hardening flags from
# dpkg-buildflags (stack protector, _FORTIFY_SOURCE=2, full RELRO with BIND_NOW,
# PIE), and output that is the same byte for byte from build to build of one
# commit: no source or build folder in the binary, every time stamp that the
# resource compiler and CPack write taken from SOURCE_DATE_EPOCH.
option(TARSIKO_PACKAGE_BUILD "Build as for the Debian package: hardened and reproducible" OFF)
if(NOT TARSIKO_PACKAGE_BUILD)
    return()
endif()

find_program(TARSIKO_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED) # Debian: dpkg-dev
# Run in the source folder, so that its -ffile-prefix-map names that folder.
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${TARSIKO_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE _deb_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# The build folder is mapped too (generated sources, the compiler's working
# folder in the debugging data the build ID is computed over); the later map
# wins where the build folder lies inside the source folder.
string(APPEND CMAKE_CXX_FLAGS " ${_deb_CPPFLAGS} ${_deb_CXXFLAGS} -ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${_deb_LDFLAGS}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${_deb_LDFLAGS}")
cmake_policy(SET CMP0083 NEW)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# The time of the build is that of the last commit, or of the changelog's newest
# entry outside a Git checkout, unless the caller gives one.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(TARSIKO_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    # Only the source tree's own checkout counts, not one it happens to lie in.
    execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} rev-parse --show-toplevel
                    OUTPUT_VARIABLE _git_top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(TARSIKO_SOURCE_DATE_EPOCH "")
    if(_git_top AND _git_top STREQUAL CMAKE_SOURCE_DIR)
        execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                        OUTPUT_VARIABLE TARSIKO_SOURCE_DATE_EPOCH
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(TARSIKO_SOURCE_DATE_EPOCH STREQUAL "")
        execute_process(COMMAND dpkg-parsechangelog -l ${CMAKE_SOURCE_DIR}/packaging/changelog
                                -S Timestamp
                        OUTPUT_VARIABLE TARSIKO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endif()
if(NOT TARSIKO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH '${TARSIKO_SOURCE_DATE_EPOCH}' is not a number of seconds")
endif()
message(STATUS "Package build: SOURCE_DATE_EPOCH=${TARSIKO_SOURCE_DATE_EPOCH}")
# Every custom command (the resource compiler, gzip) runs with it...
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
             "env SOURCE_DATE_EPOCH=${TARSIKO_SOURCE_DATE_EPOCH}")
# ...and so does CPack, which reads the project's CPack file first.
configure_file(${CMAKE_CURRENT_LIST_DIR}/package_time.cmake.in
               ${CMAKE_BINARY_DIR}/package_time.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package_time.cmake)
