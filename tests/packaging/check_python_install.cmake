# cmake -DBUILD_DIR=... -DWORK=... -DPYTHON=... -DPYTHON_DIR=... -DLIBDIR=...
#       -DSAMPLE=... -DPACKAGE_SOURCE=... -P check_python_install.cmake
# Installs the build into a fresh prefix and checks the Python package there:
# every module and py.typed installed, the library's place recorded, and
# Python, started away from the source tree with only the package directory
# on PYTHONPATH, importing it and reading the sample with the installed
# library; then the same after the whole prefix has moved. Last, that the
# default package directory is one Debian's python3 searches for the prefix
# /usr/local.
cmake_policy(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Runs a command in WORK, fails on a non-zero exit, returns its output in
# `out`. Arguments must hold no semicolons (they pass through a list).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    WORKING_DIRECTORY "${WORK}")
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " text "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${text}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(check_prefix prefix)
  if(IS_ABSOLUTE "${PYTHON_DIR}")
    set(site "${PYTHON_DIR}")
  else()
    set(site "${prefix}/${PYTHON_DIR}")
  endif()
  run("${CMAKE_COMMAND}" -E env --unset=LECTERN_LIBRARY --unset=LD_LIBRARY_PATH
      "PYTHONPATH=${site}" "${PYTHON}" -c
      "import lectern, sys\nprint(lectern.__file__)\nprint(lectern.library_path)\nprint(lectern.page_count(sys.argv[1]))"
      "${SAMPLE}")
  string(REPLACE "\n" ";" lines "${out}")
  list(GET lines 0 module)
  list(GET lines 1 library)
  list(GET lines 2 pages)
  file(REAL_PATH "${site}/lectern/__init__.py" want_module)
  file(REAL_PATH "${prefix}/${LIBDIR}/liblectern.so.0" want_library)
  file(REAL_PATH "${module}" module)
  file(REAL_PATH "${library}" library)
  if(NOT module STREQUAL want_module OR NOT library STREQUAL want_library OR NOT pages STREQUAL "2")
    message(FATAL_ERROR "installed package: imported ${module}, loaded ${library}, "
      "read ${pages} pages; expected ${want_module}, ${want_library}, 2")
  endif()
endfunction()

set(prefix "${WORK}/prefix")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
file(GLOB sources RELATIVE "${PACKAGE_SOURCE}" "${PACKAGE_SOURCE}/*.py")
foreach(file ${sources} py.typed _install.py)
  if(NOT EXISTS "${prefix}/${PYTHON_DIR}/lectern/${file}")
    message(FATAL_ERROR "not installed: ${PYTHON_DIR}/lectern/${file}")
  endif()
endforeach()
check_prefix("${prefix}")

if(NOT IS_ABSOLUTE "${PYTHON_DIR}")
  file(RENAME "${prefix}" "${WORK}/moved")
  check_prefix("${WORK}/moved")

  run("${PYTHON}" -c "import sys\nprint('/usr/local/${PYTHON_DIR}' in sys.path)")
  if(NOT out STREQUAL "True\n" AND PYTHON_DIR MATCHES "dist-packages")
    message(FATAL_ERROR "${PYTHON} does not search /usr/local/${PYTHON_DIR}")
  endif()
endif()
