# cmake -DBUILD_DIR=... -DWORK=... -DCC=... -DSOURCE=... -DCONSUMER=...
#       -DLIBDIR=... -DMANDIR=... -DPKG_CONFIG=... -DVERSION=... -P check_install.cmake
# Installs the build into a fresh prefix, then builds and runs the C host
# program against the installed tree twice: as a CMake project using
# find_package(lectern), and with the flags pkg-config gives. Last, runs the
# installed CLI, which finds the library through its relative RPATH.
cmake_policy(VERSION 3.16)
set(prefix "${WORK}/prefix")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " text "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${text}")
  endif()
endfunction()

run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(file include/lectern.h ${LIBDIR}/pkgconfig/lectern.pc
        ${LIBDIR}/cmake/lectern/lecternConfig.cmake bin/lectern
        ${MANDIR}/man1/lectern.1 ${MANDIR}/man3/lectern.3)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# find_package
run("${CMAKE_COMMAND}" -S "${CONSUMER}" -B "${WORK}/consumer"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_C_COMPILER=${CC}" "-DHOST_SOURCE=${SOURCE}")
run("${CMAKE_COMMAND}" --build "${WORK}/consumer")
run("${WORK}/consumer/host")

# pkg-config
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config not found (Debian package pkgconf)")
endif()
set(ENV{PKG_CONFIG_PATH} "${prefix}/${LIBDIR}/pkgconfig")
execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs lectern
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know the installed lectern")
endif()
execute_process(COMMAND "${PKG_CONFIG}" --modversion lectern
  OUTPUT_VARIABLE modversion OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT modversion STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config version '${modversion}', expected '${VERSION}'")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run("${CC}" -std=c99 -Wall -Wextra -Werror "${SOURCE}" ${flags} -o "${WORK}/host-pc")
set(ENV{LD_LIBRARY_PATH} "${prefix}/${LIBDIR}")
run("${WORK}/host-pc")
unset(ENV{LD_LIBRARY_PATH})

# installed CLI
execute_process(COMMAND "${prefix}/bin/lectern" --version
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "lectern ${VERSION}\n")
  message(FATAL_ERROR "installed CLI: exit ${rc}, output '${out}'")
endif()
