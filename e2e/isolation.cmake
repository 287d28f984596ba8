# End-to-end cases of tests in processes of their own
# (TEST_RUNNER_ISOLATION=process) on the crash table, with one worker and
# with several: e2e/isolation_case.sh. The primer suite in that mode is
# checked against the thread mode's goldens in e2e/primer.cmake.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

foreach(workers 1 4)
  add_test(NAME e2e.isolation_crash_table_${workers}_workers
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/isolation_case.sh $<TARGET_FILE:crash_table> ${workers})
endforeach()
add_test(NAME e2e.isolation_child_by_hand
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/isolation_child_case.sh $<TARGET_FILE:crash_table>)
