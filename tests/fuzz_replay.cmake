# Every fuzz target also builds with a replay main in the ordinary test
# build and replays the committed corpus, so past crash inputs stay fixed
# and sanitizer builds run them too.
file(GLOB _lectern_fuzz_targets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(src ${_lectern_fuzz_targets})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name}_replay ${src} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE lectern_core)
  add_test(NAME fuzz.${name}.corpus
    COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus)
  # A hang on a seed shows as a failure within minutes, not after CTest's default 25 minutes.
  set_tests_properties(fuzz.${name}.corpus PROPERTIES LABELS fuzz TIMEOUT 300)
endforeach()
