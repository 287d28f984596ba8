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
  COMMAND python3 ${CMAKE_SOURCE_DIR}/e2e/isolation_child_case.py $<TARGET_FILE:crash_table>)

# Names no macro could give (a zero byte, bytes that are not UTF-8, ESC, a
# line break) run in a process of their own as on a thread, with the same
# report; the human forms show such names escaped, the captured output as
# written; a test that starts its own executable finds it working (nothing
# of the runner's own protocol reaches it).
foreach(isolation thread process)
  foreach(format pretty terse)
    add_golden_case(NAME isolation_odd_names_${format}_${isolation} EXE odd_names
      ARGS --test-threads 1 --format ${format} --show-output
      ENV TEST_RUNNER_ISOLATION=${isolation}
      GOLDEN isolation/odd_names_${format}.txt
      ACTUAL isolation/odd_names_${format}_${isolation}.txt)
  endforeach()
endforeach()
add_golden_case(NAME isolation_odd_names_list EXE odd_names ARGS --list
  GOLDEN isolation/odd_names_list.txt)
add_test(NAME e2e.isolation_temp_dirs
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/isolation_temp_case.sh $<TARGET_FILE:primer_first_run>
          $<TARGET_FILE:qor> $<TARGET_FILE:odd_names>)
# Output of a test's process that the runner cannot keep fails the test.
# Not under the sanitizers, which reserve far more address space than the
# limit.
if(NOT PRIMER_SANITIZE)
  add_test(NAME e2e.isolation_output_lost
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/isolation_output_lost_case.sh $<TARGET_FILE:flood_table>)
endif()
# The descriptor limit caps process mode's workers; no test fails for it.
# Not under the sanitizers, whose runtime needs descriptors of its own.
if(NOT PRIMER_SANITIZE)
  add_test(NAME e2e.isolation_descriptor_limit
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/isolation_descriptors_case.sh $<TARGET_FILE:primer_first_run>
            $<TARGET_FILE:qor> $<TARGET_FILE:isolation_bench>)
endif()
