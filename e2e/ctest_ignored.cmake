# End-to-end case of runner_discover_tests (cmake/RunnerDiscoverTests.cmake):
# in ctest and its JUnit output, ignored tests show as skipped with their
# ignore message, and run when registered with --include-ignored.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

add_test(NAME e2e.ctest_ignored
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/ctest_ignored_case.sh $<TARGET_FILE:ignored_table>
          ${CMAKE_SOURCE_DIR}/cmake ${CMAKE_SOURCE_DIR}/e2e/golden/ctest_ignored.txt)
