# The reports after every kind of ending, in both ways of running tests: each
# format (pretty, terse, JSON, JUnit, and XML_OUTPUT_FILE beside a pretty run)
# after a normal run, a crash of each kind, a kill and an interrupt, run on
# crash_table (fixtures/crash_table) by e2e/crash_matrix_case.sh, which checks
# the exit status, that the report is complete and reads right, each test's
# result and message, the output of the printing test, and that nothing is
# left behind. One ctest case per mode, format and ending:
# e2e.crash_matrix_<mode>_<format>_<ending>.
#
# The Windows build runs the same cases under Wine, but for the interrupts:
# a Windows program gets no POSIX signal (e2e/windows.cmake plays a console
# Ctrl-C instead).
set(crash_matrix_formats pretty terse json junit xmlfile)
set(crash_matrix_thread_endings normal segv abort fpe thread_throw sigint sigterm)
set(crash_matrix_process_endings normal crashes kill sigint sigterm)
set(crash_matrix_emulator)
if(CMAKE_CROSSCOMPILING)
  if(NOT WIN32)
    return()
  endif()
  set(crash_matrix_emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  list(REMOVE_ITEM crash_matrix_thread_endings sigint sigterm)
  list(REMOVE_ITEM crash_matrix_process_endings sigint sigterm)
endif()

foreach(mode thread process)
  foreach(format ${crash_matrix_formats})
    foreach(ending ${crash_matrix_${mode}_endings})
      set(name e2e.crash_matrix_${mode}_${format}_${ending})
      add_test(NAME ${name}
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/crash_matrix_case.sh $<TARGET_FILE:crash_table>
                ${mode} ${format} ${ending} ${crash_matrix_emulator})
      set_tests_properties(${name} PROPERTIES TIMEOUT 120)
    endforeach()
  endforeach()
endforeach()
