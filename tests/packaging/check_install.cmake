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

# The C++ face: examples/cpp_example.cpp against the installed header, as a
# CMake project with the first compiler, then with the flags pkg-config
# gives with each; every build must print what the example prints for the
# sample, and fail on a missing file with its kind and the message.
if(CPP_EXAMPLE)
  foreach(file include/lectern.hpp ${MANDIR}/man3/lectern.hpp.3)
    if(NOT EXISTS "${prefix}/${file}")
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
  set(expected "2 pages\npage 1: A short sample for lectern\npage 2: Second page\npages with \"form feed\": 2\n")
  function(check_example program)
    execute_process(COMMAND "${program}" "${SAMPLE}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
      message(FATAL_ERROR "${program}: exit ${rc}, output\n${out}\nexpected\n${expected}")
    endif()
    execute_process(COMMAND "${program}" "${WORK}/missing.pdf" ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 1 OR NOT err STREQUAL "error (open): cannot open ${WORK}/missing.pdf\n")
      message(FATAL_ERROR "${program} on a missing file: exit ${rc}, '${err}'")
    endif()
  endfunction()

  list(FILTER CXX_COMPILERS EXCLUDE REGEX "(^|-)NOTFOUND$")
  list(GET CXX_COMPILERS 0 first)
  run("${CMAKE_COMMAND}" -S "${CPP_CONSUMER}" -B "${WORK}/cpp_consumer"
      "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${first}" "-DEXAMPLE_SOURCE=${CPP_EXAMPLE}")
  run("${CMAKE_COMMAND}" --build "${WORK}/cpp_consumer")
  check_example("${WORK}/cpp_consumer/cpp_example")

  set(ENV{LD_LIBRARY_PATH} "${prefix}/${LIBDIR}")
  set(n 0)
  foreach(cxx IN LISTS CXX_COMPILERS)
    math(EXPR n "${n} + 1")
    run("${cxx}" -std=c++20 -Wall -Wextra -Werror -pedantic "${CPP_EXAMPLE}" ${flags}
        -o "${WORK}/cpp_example-pc-${n}")
    check_example("${WORK}/cpp_example-pc-${n}")
  endforeach()
  unset(ENV{LD_LIBRARY_PATH})
endif()
