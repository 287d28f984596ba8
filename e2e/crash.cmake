# End-to-end cases of a test that crashes the runner's own process: each
# crashing test of fixtures/crash_table beside a passing and a failing one,
# in every format, with one worker (report compared line by line) and three
# (the crash lands while other tests are in flight); e2e/crash_case.sh says
# what is checked.
if(CMAKE_CROSSCOMPILING)
  # The Windows build under Wine: the exception codes, and abort's 3.
  if(WIN32)
    foreach(case "b_segfaults|0xC0000005|exception 0xC0000005 (access violation)"
                 "c_aborts|0x3|SIGABRT (abort)"
                 "d_divides_by_zero|0xC0000094|exception 0xC0000094 (integer division by zero)"
                 "e_thread_throws|0x3|SIGABRT (abort)")
      string(REPLACE "|" ";" parts "${case}")
      list(GET parts 0 crasher)
      list(GET parts 1 code)
      list(GET parts 2 cause)
      foreach(format pretty json junit)
        add_test(NAME e2e.windows_crash_${crasher}_${format}
          COMMAND ${CMAKE_SOURCE_DIR}/e2e/windows_crash_case.sh $<TARGET_FILE:crash_table> ${crasher} ${code} "${cause}" ${format})
      endforeach()
    endforeach()
  endif()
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

# A test that finished, its result not yet reported, when the other test
# crashes the process (fixtures/crash_queued): never named as the crashed
# one, in every format and in XML_OUTPUT_FILE (e2e/crash_queued_case.sh).
# Not under Wine: there the crash is handled only once a_finishes' thread
# has ended, thread-locals and all, so its result is reported first and the
# window this case needs never opens.
foreach(format pretty terse json junit)
  add_test(NAME e2e.crash_queued_${format}
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/crash_queued_case.sh $<TARGET_FILE:crash_queued> ${format}
            ${CMAKE_SOURCE_DIR}/e2e/golden/crash_queued/${format}.txt
            ${CMAKE_BINARY_DIR}/e2e-actual/crash_queued/${format}.txt)
  set_tests_properties(e2e.crash_queued_${format} PROPERTIES TIMEOUT 120)
endforeach()

# XML_OUTPUT_FILE after a set-up error, a normal end and an interrupt.
add_test(NAME e2e.xml_output_file
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/xml_output_file_case.sh $<TARGET_FILE:crash_table>
          $<TARGET_FILE:long_running>)
