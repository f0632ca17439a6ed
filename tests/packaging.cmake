# Checks of the shared library as a host sees it: its exported symbols, its
# run-time dependencies, the public header from C, and an installed tree.
#
# Sanitizer builds link the sanitizer runtimes into the library, and host
# programs built without them cannot load it, so these checks are off there
# unless asked for.
set(_lectern_flags "${CMAKE_CXX_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}")
if(_lectern_flags MATCHES "-fsanitize")
  set(_lectern_packaging_default OFF)
else()
  set(_lectern_packaging_default ON)
endif()
option(LECTERN_PACKAGING_TESTS "Test the shared library's symbols, dependencies and install"
  ${_lectern_packaging_default})

if(LECTERN_PACKAGING_TESTS)
  set(_pkg ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
  set(_work ${CMAKE_CURRENT_BINARY_DIR}/packaging)
  find_program(LECTERN_PKG_CONFIG pkg-config)
  find_program(LECTERN_CLANGXX NAMES clang++ clang++-14 clang++-15 clang++-16)

  add_test(NAME packaging.exports
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIB=$<TARGET_FILE:lectern>
            -P ${_pkg}/check_exports.cmake)
  add_test(NAME packaging.needed
    COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DLIB=$<TARGET_FILE:lectern>
            -P ${_pkg}/check_needed.cmake)
  add_test(NAME packaging.c_host
    COMMAND ${CMAKE_COMMAND} -DCC=${CMAKE_C_COMPILER} -DSOURCE=${_pkg}/host.c
            -DINCLUDE=${PROJECT_SOURCE_DIR}/include -DLIB=$<TARGET_FILE:lectern>
            -DWORK=${_work}/c_host -P ${_pkg}/check_c_host.cmake)
  add_test(NAME packaging.install
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DWORK=${_work}/install
            -DCC=${CMAKE_C_COMPILER} -DSOURCE=${_pkg}/host.c -DCONSUMER=${_pkg}/consumer
            -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -DMANDIR=${CMAKE_INSTALL_MANDIR} -DPKG_CONFIG=${LECTERN_PKG_CONFIG}
            -DVERSION=${PROJECT_VERSION}
            "-DCXX_COMPILERS=${CMAKE_CXX_COMPILER};${LECTERN_CLANGXX}"
            -DCPP_EXAMPLE=${PROJECT_SOURCE_DIR}/examples/cpp_example.cpp -DCPP_CONSUMER=${_pkg}/cpp_consumer
            -DSAMPLE=${PROJECT_SOURCE_DIR}/samples/lectern-sample.pdf
            -P ${_pkg}/check_install.cmake)
  set_tests_properties(packaging.exports packaging.needed packaging.c_host packaging.install
    PROPERTIES LABELS packaging)
endif()
