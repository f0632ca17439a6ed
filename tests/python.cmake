# The Python package as `cmake --install` leaves it: installed into a fresh
# prefix, it imports with that prefix's package directory on PYTHONPATH and
# loads the library installed beside it. (The package's own tests are
# pytest's, in python/tests, run by tools/run-tests.sh.)
#
# Included after packaging.cmake (the files are taken in sorted order), whose
# option turns this check off in sanitizer builds as well.
if(LECTERN_PACKAGING_TESTS AND LECTERN_PYTHON AND LECTERN_PYTHON_EXECUTABLE)
  add_test(NAME packaging.python_install
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/packaging/python_install
            -DPYTHON=${LECTERN_PYTHON_EXECUTABLE} -DPYTHON_DIR=${LECTERN_PYTHON_DIR}
            -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -DSAMPLE=${PROJECT_SOURCE_DIR}/samples/lectern-sample.pdf
            -DPACKAGE_SOURCE=${PROJECT_SOURCE_DIR}/python/lectern
            -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_python_install.cmake)
  # Both install checks write the build tree's install_manifest.txt.
  set_tests_properties(packaging.python_install packaging.install PROPERTIES
    LABELS packaging RESOURCE_LOCK lectern_install_manifest)
endif()
