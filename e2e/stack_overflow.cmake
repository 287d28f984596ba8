# A test that overflows its thread's stack still gets the report finished
# (fixtures/stack_overflow; e2e/stack_overflow_case.sh says what is checked):
# in every format, on one worker and on two.
#
# Not under the sanitizers, which take the fault signals for themselves, nor
# in the Windows build: Wine finds a stack overflow only on the stack's last
# page, where no exception fits, and ends the thread without running any
# handler, so the run waits for the test for ever. The Windows handler's room
# on an overflowed stack is checked in platform/crash_test_win32.inc instead.
if(CMAKE_CROSSCOMPILING OR PRIMER_SANITIZE)
  return()
endif()

foreach(format pretty terse json junit)
  foreach(workers 1 2)
    add_test(NAME e2e.stack_overflow_${format}_${workers}_workers
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/stack_overflow_case.sh $<TARGET_FILE:stack_overflow>
              ${format} ${workers})
  endforeach()
endforeach()
