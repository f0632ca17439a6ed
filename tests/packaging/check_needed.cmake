# cmake -DREADELF=... -DLIB=... -P check_needed.cmake
# Fails when the library needs anything at run time but the C runtime, libm
# and the dynamic loader.
cmake_policy(VERSION 3.16)
execute_process(COMMAND "${READELF}" -d "${LIB}"
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} -d failed on ${LIB}")
endif()

string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]*\\]" entries "${out}")
set(bad "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" name "${entry}")
  message(STATUS "NEEDED ${name}")
  if(NOT name MATCHES "^(libc\\.so\\.6|libm\\.so\\.6|ld-linux.*)$")
    list(APPEND bad "${name}")
  endif()
endforeach()
if(NOT entries)
  message(FATAL_ERROR "no NEEDED entries read from ${LIB}; is it a shared library?")
endif()
if(bad)
  message(FATAL_ERROR "${LIB} needs more than libc and libm: ${bad}")
endif()
