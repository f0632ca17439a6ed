# cmake -DCC=... -DSOURCE=... -DINCLUDE=... -DLIB=... -DWORK=... -P check_c_host.cmake
# Compiles the C host program against the public header as strict C99, links
# it with the built library and runs it.
cmake_policy(VERSION 3.16)
get_filename_component(libdir "${LIB}" DIRECTORY)
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${CC}" -std=c99 -Wall -Wextra -Werror -pedantic -Wstrict-prototypes
          -I "${INCLUDE}" "${SOURCE}" -o "${WORK}/host"
          "${LIB}" "-Wl,-rpath,${libdir}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the C host program does not build")
endif()
execute_process(COMMAND "${WORK}/host" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the C host program failed (${rc})")
endif()
