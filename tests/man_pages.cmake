# The manual pages: man/lectern.1, man/lectern.3 and man/lectern.hpp.3 must
# render without a warning (mandoc -T lint, and groff as man(1) runs it),
# lectern.1 must name every command and option that `lectern --help` prints,
# and the example programs of lectern.3 and lectern.hpp.3 must compile
# against the public headers.
# Included by tests/CMakeLists.txt it registers the test; run with
# `cmake -DCLI=... -P` it performs the check.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  find_program(LECTERN_MANDOC mandoc)
  find_program(LECTERN_GROFF groff)
  add_test(NAME cli.manual_pages
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${LECTERN_MANDOC} -DGROFF=${LECTERN_GROFF}
            -DCLI=$<TARGET_FILE:lectern_cli> -DMAN=${PROJECT_SOURCE_DIR}/man
            -DCC=${CMAKE_C_COMPILER} -DCXX=${CMAKE_CXX_COMPILER} -DINCLUDE=${PROJECT_SOURCE_DIR}/include
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/manual_pages
            -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(cli.manual_pages PROPERTIES
    SKIP_REGULAR_EXPRESSION "no manual-page renderer")
  return()
endif()

cmake_policy(VERSION 3.16)
if(NOT MANDOC AND NOT GROFF)
  message(FATAL_ERROR "no manual-page renderer: install mandoc (or groff)")
endif()

# Faults gather in one string, not a list: compiler messages hold ';'.
set(faults "")
foreach(page lectern.1 lectern.3 lectern.hpp.3)
  if(MANDOC)
    # Style notes are left out: one is that lectern(3) is not in the base
    # system's manuals, which only an installed copy would cure.
    execute_process(COMMAND ${MANDOC} -T lint -W warning ${MAN}/${page}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
      string(APPEND faults "mandoc -T lint ${page}:\n${out}${err}\n")
    endif()
  endif()
  if(GROFF)
    execute_process(COMMAND ${GROFF} -mdoc -ww -z ${MAN}/${page}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
      string(APPEND faults "groff -mdoc -ww -z ${page}:\n${out}${err}\n")
    endif()
  endif()
endforeach()

# lectern.1 as a reader sees it, on lines wide enough that nothing breaks.
if(MANDOC)
  execute_process(COMMAND ${MANDOC} -T ascii -O width=500 ${MAN}/lectern.1
    OUTPUT_VARIABLE shown RESULT_VARIABLE rc)
  string(ASCII 8 backspace)
  string(REGEX REPLACE ".${backspace}" "" shown "${shown}")  # overstrikes
else()
  execute_process(COMMAND ${GROFF} -mdoc -T ascii -P-cbou -rLL=500n -rHY=0 ${MAN}/lectern.1
    OUTPUT_VARIABLE shown RESULT_VARIABLE rc)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot render lectern.1")
endif()

execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lectern --help failed (${rc})")
endif()
string(REGEX MATCHALL "lectern [a-z]+" commands "${help}")
# Brackets would upset CMake's lists, so the marks around options go first.
string(REGEX REPLACE "[][|()]" " " words "${help}")
string(REGEX MATCHALL "(^|[ \n])--?[A-Za-z][-A-Za-z]*" options "${words}")
list(TRANSFORM options STRIP)
list(REMOVE_DUPLICATES commands)
list(REMOVE_DUPLICATES options)
if(NOT commands OR NOT options)
  message(FATAL_ERROR "found no commands or no options in lectern --help:\n${help}")
endif()
foreach(command IN LISTS commands)
  string(FIND "${shown}" "${command}" at)
  if(at LESS 0)
    string(APPEND faults "lectern.1 does not show '${command}'\n")
  endif()
endforeach()
foreach(option IN LISTS options)
  if(NOT shown MATCHES "(^|[^-A-Za-z])${option}([^-A-Za-z]|$)")
    string(APPEND faults "lectern.1 does not show the option '${option}'\n")
  endif()
endforeach()

# The example of lectern.3, as the rendered page shows it: escapes undone.
file(READ ${MAN}/lectern.3 source)
string(FIND "${source}" ".Sh EXAMPLES" at)
string(SUBSTRING "${source}" ${at} -1 source)
if(NOT source MATCHES "\n\\.Bd -literal[^\n]*\n(.*)\n\\.Ed\n")
  message(FATAL_ERROR "lectern.3 has no example program")
endif()
set(program "${CMAKE_MATCH_1}")
string(REPLACE "\\e" "\\" program "${program}")
string(REPLACE "\\&" "" program "${program}")
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/example.c "${program}\n")
execute_process(COMMAND ${CC} -std=c99 -Wall -Wextra -Werror -fsyntax-only
                        -I${INCLUDE} ${WORK}/example.c
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(APPEND faults "the example of lectern.3 does not compile:\n${out}${err}\n")
endif()

# The example of lectern.hpp.3 (its first literal block after EXAMPLES),
# compiled as C++ against the header.
file(READ ${MAN}/lectern.hpp.3 source)
string(FIND "${source}" ".Sh EXAMPLES" at)
string(SUBSTRING "${source}" ${at} -1 source)
string(FIND "${source}" "\n.Bd -literal" begin)
if(begin LESS 0)
  message(FATAL_ERROR "lectern.hpp.3 has no example program")
endif()
math(EXPR begin "${begin} + 1")
string(SUBSTRING "${source}" ${begin} -1 source)
string(FIND "${source}" "\n" begin)
string(FIND "${source}" "\n.Ed\n" end)
math(EXPR length "${end} - ${begin} - 1")
math(EXPR begin "${begin} + 1")
string(SUBSTRING "${source}" ${begin} ${length} program)
string(REPLACE "\\e" "\\" program "${program}")
string(REPLACE "\\&" "" program "${program}")
file(WRITE ${WORK}/example.cpp "${program}\n")
execute_process(COMMAND ${CXX} -std=c++20 -Wall -Wextra -Werror -pedantic -fsyntax-only
                        -I${INCLUDE} ${WORK}/example.cpp
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(APPEND faults "the example of lectern.hpp.3 does not compile:\n${out}${err}\n")
endif()

if(faults)
  message(FATAL_ERROR "manual pages:\n${faults}")
endif()
list(JOIN options " " shown_options)
message(STATUS "manual pages render cleanly and show ${shown_options}")
