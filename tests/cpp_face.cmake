# The C++ face, include/lectern.hpp: its GoogleTest program, linked with the
# shared library as a user's program is; the header compiled alone with
# every C++ compiler at hand under the strictest warnings; and (in the
# allocation-fault program) its calls with memory running out.
file(GLOB LECTERN_CPP_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cpp/*_test.cpp)
add_executable(lectern_cpp_tests ${LECTERN_CPP_TEST_SOURCES})
target_link_libraries(lectern_cpp_tests PRIVATE lectern lectern_test_support
  GTest::gtest GTest::gtest_main)
target_compile_options(lectern_cpp_tests PRIVATE -Wall -Wextra -Werror -pedantic)
target_compile_definitions(lectern_cpp_tests PRIVATE LECTERN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  LECTERN_CLI="$<TARGET_FILE:lectern_cli>")
gtest_discover_tests(lectern_cpp_tests DISCOVERY_TIMEOUT 60)

target_sources(lectern_alloc_fault_tests PRIVATE alloc_fault/cpp_face_fault_test.cpp)

find_program(LECTERN_CLANGXX NAMES clang++ clang++-14 clang++-15 clang++-16)
add_test(NAME cpp.header_compiles
  COMMAND ${CMAKE_COMMAND} "-DCOMPILERS=${CMAKE_CXX_COMPILER};${LECTERN_CLANGXX}"
          -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/cpp/header_compiles.cpp
          -DINCLUDE=${PROJECT_SOURCE_DIR}/include
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cpp/check_header.cmake)
set_tests_properties(cpp.header_compiles PROPERTIES SKIP_REGULAR_EXPRESSION "clang\\+\\+ not found")
