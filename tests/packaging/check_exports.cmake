# cmake -DNM=... -DLIB=... -P check_exports.cmake
# Fails unless the dynamic symbol table defines exactly the eight entry points.
cmake_policy(VERSION 3.16)
set(wanted lectern_cleanup lectern_extract_all lectern_extract_page lectern_init
    lectern_last_error lectern_page_count lectern_search lectern_to_file)

execute_process(COMMAND "${NM}" -D --defined-only "${LIB}"
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} -D failed on ${LIB}")
endif()

string(REPLACE "\n" ";" lines "${out}")
set(found "")
set(extra "")
foreach(line IN LISTS lines)
  # "ADDRESS TYPE NAME", NAME possibly with a version suffix "@@V".
  if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) ([^ @]+)")
    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(name IN_LIST wanted AND type STREQUAL "T")
      list(APPEND found "${name}")
    else()
      list(APPEND extra "${type} ${name}")
    endif()
  endif()
endforeach()

set(missing "")
foreach(name IN LISTS wanted)
  if(NOT name IN_LIST found)
    list(APPEND missing "${name}")
  endif()
endforeach()
if(extra OR missing)
  list(JOIN extra "\n  " extra_text)
  message(FATAL_ERROR "exported symbols of ${LIB} are wrong\n"
    "missing: ${missing}\nunexpected:\n  ${extra_text}")
endif()
message(STATUS "exports: exactly the eight entry points" )
