# cmake "-DCOMPILERS=c++;clang++" -DSOURCE=... -DINCLUDE=... -P check_header.cmake
# Compiles SOURCE, which includes lectern.hpp before anything else, with each
# compiler under -std=c++20 -Wall -Wextra -Werror -pedantic. Without clang++
# the check is skipped once the others have passed.
cmake_policy(VERSION 3.16)
set(clang_found FALSE)
foreach(cxx IN LISTS COMPILERS)
  if(cxx MATCHES "NOTFOUND$" OR cxx STREQUAL "")
    continue()
  endif()
  execute_process(COMMAND ${cxx} --version OUTPUT_VARIABLE version)
  if(version MATCHES "clang")
    set(clang_found TRUE)
  endif()
  execute_process(COMMAND ${cxx} -std=c++20 -Wall -Wextra -Werror -pedantic -fsyntax-only
                          -I${INCLUDE} ${SOURCE}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lectern.hpp does not compile with ${cxx}:\n${out}${err}")
  endif()
  message(STATUS "lectern.hpp compiles cleanly with ${cxx}")
endforeach()
if(NOT clang_found)
  message(STATUS "clang++ not found (Debian package clang)")
endif()
