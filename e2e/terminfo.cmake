# Terminal colours: the terminfo reader and expander against the system's
# ncurses on every installed entry, and the fuzz targets when clang is there.
if(BUILD_TESTING AND NOT CMAKE_CROSSCOMPILING)
  add_executable(terminfo_differential ${CMAKE_CURRENT_LIST_DIR}/terminfo_differential.cc)
  target_link_libraries(terminfo_differential PRIVATE runner)
  add_test(NAME e2e.terminfo_differential
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/terminfo_differential.sh $<TARGET_FILE:terminfo_differential>)
  set_tests_properties(e2e.terminfo_differential PROPERTIES TIMEOUT 600)

  find_program(CLANGXX_FOR_FUZZ clang++)
  if(CLANGXX_FOR_FUZZ)
    add_test(NAME e2e.terminfo_fuzz COMMAND bash ${CMAKE_SOURCE_DIR}/fuzz/run.sh 10)
    set_tests_properties(e2e.terminfo_fuzz PROPERTIES TIMEOUT 600
      ENVIRONMENT "FUZZ_BUILD_DIR=${CMAKE_BINARY_DIR}/fuzz")
  endif()
endif()
