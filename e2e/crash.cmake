# End-to-end cases of a test that crashes the runner's own process: each
# crashing test of fixtures/crash_table beside a passing and a failing one,
# in every format, with one worker (report compared line by line) and three
# (the crash lands while other tests are in flight); e2e/crash_case.sh says
# what is checked.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

foreach(pair b_segfaults:SEGV c_aborts:ABRT d_divides_by_zero:FPE e_thread_throws:ABRT)
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 crasher)
  list(GET parts 1 signal)
  foreach(format pretty terse json junit)
    foreach(workers 1 3)
      add_test(NAME e2e.crash_${crasher}_${format}_${workers}_workers
        COMMAND ${CMAKE_SOURCE_DIR}/e2e/crash_case.sh $<TARGET_FILE:crash_table>
                ${crasher} ${signal} ${format} ${workers})
    endforeach()
  endforeach()
endforeach()
