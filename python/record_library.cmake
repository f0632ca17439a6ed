# Run by `cmake --install` (python/CMakeLists.txt sets the _lectern_*
# variables): writes lectern/_install.py into the installed package with
# the path of the library installed by the same command, relative to the
# package, so that the installed tree may move as a whole (or be staged
# with DESTDIR).
foreach(var _lectern_python_dir _lectern_libdir)
  if(NOT IS_ABSOLUTE "${${var}}")
    set(${var} "${CMAKE_INSTALL_PREFIX}/${${var}}")
  endif()
endforeach()
file(RELATIVE_PATH _lectern_relative "${_lectern_python_dir}/lectern"
  "${_lectern_libdir}/${_lectern_library}")
file(WRITE "${_lectern_stage}/_install.py"
  "\"\"\"Written by cmake --install: where it put the library, relative to this package.\"\"\"\n\n"
  "LIBRARY = \"${_lectern_relative}\"\n")
file(INSTALL "${_lectern_stage}/_install.py" DESTINATION "${_lectern_python_dir}/lectern")
