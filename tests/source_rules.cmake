# Rules of the source tree that the compiler does not enforce, checked over
# every file of src/ and cli/:
# - includes run one way: each folder of src/ includes only the folders below
#   it, and the lower layers reach into api/ only for error.h (set_error);
#   the document model (doc/) includes neither the loader nor the page
#   reader; the CLI sees the public header and its own files only;
# - an accelerator (load/accel/, page/accel/) never includes the steps that
#   use it: of the folder above it, it sees only the records it serves,
#   named here file by file;
# - no <cctype>/<ctype.h>: its classes follow the process locale, and a
#   host's setlocale must not change what a byte of a file is;
# - no throw: failures are result values, the C boundary catches only as a
#   backstop;
# - every source file of src/ is listed in its room of src/sources.cmake.
# Included by tests/CMakeLists.txt it registers the test; run with
# `cmake -DROOT=... -P` it performs the check.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_test(NAME source.rules
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_FILE})
  return()
endif()

cmake_policy(VERSION 3.16)

set(allowed_syntax syntax)
set(allowed_filters filters)
set(allowed_doc doc filters syntax api/error.h)
set(allowed_load/accel load/accel doc filters syntax)
set(allowed_load load doc filters syntax api/error.h)
set(allowed_fonts fonts doc filters syntax api/error.h)
set(allowed_page/accel page/accel page/page_ctx.h page/text_space.h page/dict_read.h
  page/double_bits.h fonts doc filters syntax api/error.h)
set(allowed_page page fonts doc filters syntax api/error.h)
set(allowed_api api page load fonts doc filters syntax lectern.h)

set(faults "")
file(READ "${ROOT}/src/sources.cmake" listed)
file(GLOB_RECURSE files RELATIVE "${ROOT}"
  "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/cli/*.h" "${ROOT}/cli/*.cpp")
foreach(file IN LISTS files)
  file(STRINGS "${ROOT}/${file}" lines)
  string(REGEX MATCH "^(src/[^/]+/accel|src/[^/]+|cli)" area "${file}")
  string(REGEX REPLACE "^src/" "" area "${area}")
  string(REGEX REPLACE "^src/" "" in_src "${file}")
  if(file MATCHES "^src/.*\\.cpp$" AND NOT listed MATCHES "\n  ${in_src}[\n)]")
    list(APPEND faults "${file}: not listed in src/sources.cmake")
  endif()
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(cctype|ctype\\.h)>")
      list(APPEND faults "${file}:${n}: <${CMAKE_MATCH_1}> follows the locale, use syntax/bytes.h")
    endif()
    if(line MATCHES "(^|[^A-Za-z0-9_/\"])throw([ \t(;]|$)" AND NOT line MATCHES "^[ \t]*//")
      list(APPEND faults "${file}:${n}: throw in library code")
    endif()
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    if(area STREQUAL "cli")
      if(target MATCHES "/")
        list(APPEND faults "${file}:${n}: the CLI includes \"${target}\" (it sees lectern.h only)")
      endif()
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" top "${target}")
    get_filename_component(folder "${target}" DIRECTORY)
    if(target STREQUAL top)  # a file of the same folder, by bare name
      if(target STREQUAL "lectern.h" AND NOT "lectern.h" IN_LIST allowed_${area})
        list(APPEND faults "${file}:${n}: only api/ includes the public header")
      endif()
      continue()
    endif()
    if(NOT top IN_LIST allowed_${area} AND NOT folder IN_LIST allowed_${area}
       AND NOT target IN_LIST allowed_${area})
      list(APPEND faults "${file}:${n}: ${area}/ must not include \"${target}\"")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "source rules broken:\n${text}")
endif()
message(STATUS "${count} files follow the source rules")
