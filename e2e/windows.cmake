# End-to-end cases of the Windows build, run under the cross-compiling
# emulator (Wine). The demo cases share the host's golden files: the only
# difference there is the separator in source paths, which on Windows is a
# backslash (as it should be) and is normalised to "/" before the diff.
# Cases left to the host build: those that need POSIX shell redirections
# (/dev/full, a closed pipe, merged streams), backtraces (Windows frames carry
# no function names), and the colour cases that need a terminal (tmux).
if(NOT CMAKE_CROSSCOMPILING OR NOT WIN32)
  return()
endif()

set(win_paths
  "fixtures.demo.demo_tests\\.cc" "fixtures/demo/demo_tests.cc"
  "fixtures.demo.demo_threads\\.cc" "fixtures/demo/demo_threads.cc")
set(win_demo_common --test-threads 1 --skip slow_test)
# win_demo_case(NAME [ARGS ...] [ENV ...]): compared with e2e/golden/demo/NAME.txt
function(win_demo_case name)
  cmake_parse_arguments(ARG "" "" "ARGS;ENV" ${ARGN})
  add_golden_case(NAME windows_demo_${name} EXE demo ARGS ${ARG_ARGS} ENV ${ARG_ENV}
                  REPLACE ${win_paths} GOLDEN demo/${name}.txt)
endfunction()
win_demo_case(pretty ARGS ${win_demo_common})
win_demo_case(terse ARGS -q ${win_demo_common})
win_demo_case(list ARGS --list)
win_demo_case(show_output ARGS --test-threads 1 --show-output prints)
win_demo_case(no_capture ARGS --test-threads 1 --no-capture prints)
win_demo_case(threads ARGS --test-threads 1 helper_thread after_reporting)
win_demo_case(two_workers_one_test ARGS --test-threads 2 --exact prints_and_fails)
win_demo_case(backtrace_unset ARGS --test-threads 1 prints_and_fails throws_int)
# An argument outside the ANSI code page comes through as text. Wine turns
# our UTF-8 argument into the wide command line by the locale's charset.
win_demo_case(cli_unknown_option_not_ascii ARGS --café-✓ ENV LANG=C.UTF-8 LC_ALL=C.UTF-8)

# The console colour sink where Wine offers a console: on a pseudo-terminal
# made by script(1).
find_program(SCRIPT_PROGRAM script)
if(SCRIPT_PROGRAM)
  add_test(NAME e2e.windows_console_colours
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows_console_colours.sh
      $<TARGET_FILE:demo> ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(e2e.windows_console_colours PROPERTIES TIMEOUT 120)
endif()

# The status line through the console API, which Wine gives a program in a
# tmux pane: drawn during the run, gone from the final screen.
find_program(TMUX_PROGRAM tmux)
if(TMUX_PROGRAM)
  add_test(NAME e2e.windows_status_line
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows_status_line.sh
      $<TARGET_FILE:paced_table> ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(e2e.windows_status_line PROPERTIES TIMEOUT 120)
endif()

# The suite against the reference product beside it (qor.exe found next to
# primer_first_run.exe): all seven pass, on one worker and on several, with
# tests on threads and in processes of their own (TEST_RUNNER_ISOLATION).
foreach(isolation thread process)
  foreach(workers 1 4)
    set(name e2e.windows_primer_reference_${workers})
    if(isolation STREQUAL "process")
      set(name e2e.windows_primer_process_reference_${workers})
    endif()
    add_test(NAME ${name} COMMAND primer_first_run --test-threads ${workers})
    set_tests_properties(${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "test result: ok\\. 7 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out"
      ENVIRONMENT_MODIFICATION
        "BUILD_BIN_EXE_qor=unset:;TEST_RUNNER_THREADS=unset:;TERM=unset:;TEST_RUNNER_ISOLATION=set:${isolation}")
  endforeach()
endforeach()

# A console Ctrl-C (played by fixtures/ctrl_c on the console that script(1)
# gives Wine) while a test sleeps: the report ends with its summary and the
# run ends with STATUS_CONTROL_C_EXIT, the test it cut short failed by it. On
# the table whose second test sleeps a minute, and on the suite whose fake
# product sleeps a minute.
find_program(SCRIPT_PROGRAM script)
if(SCRIPT_PROGRAM)
  add_test(NAME e2e.windows_interrupt_table
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows_interrupt.sh
      "test result: FAILED. 1 passed; 1 failed;"
      $<TARGET_FILE:ctrl_c> 5000 long_running.exe --test-threads 2 -- ${CMAKE_CROSSCOMPILING_EMULATOR}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:long_running>)
  set_tests_properties(e2e.windows_interrupt_table PROPERTIES TIMEOUT 120)
  # The Ctrl-C twin of the cut-short cases: hang_table's third test never
  # returns; it is reported failed by the Ctrl-C, after the two before it,
  # in the report and in the XML_OUTPUT_FILE document, which lists every test.
  add_test(NAME e2e.windows_interrupt_hang_table
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows_interrupt.sh
      "test result: FAILED. 1 passed; 2 failed;"
      $<TARGET_FILE:ctrl_c> 5000 hang_table.exe --test-threads 1 -- ${CMAKE_CROSSCOMPILING_EMULATOR}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:hang_table>)
  set_tests_properties(e2e.windows_interrupt_hang_table PROPERTIES TIMEOUT 120
    ENVIRONMENT "EXPECT_TOO=note: the run was interrupted by Ctrl-C while this test ran;XML_FAILED=t3=the run was interrupted by Ctrl-C while this test ran")
  # The same with the JSON report on standard output, which tests that print
  # past the capture (HANG_TABLE_PRINT) cannot break: its last line counts t3,
  # and what t1 printed went to standard error, not into the report.
  add_test(NAME e2e.windows_interrupt_hang_table_json
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows_interrupt.sh
      "{\"type\":\"suite\",\"event\":\"failed\",\"passed\":1,\"failed\":2,"
      $<TARGET_FILE:ctrl_c> 5000 hang_table.exe -X unstable --format json --test-threads 1
      -- ${CMAKE_CROSSCOMPILING_EMULATOR}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:hang_table>)
  set_tests_properties(e2e.windows_interrupt_hang_table_json PROPERTIES TIMEOUT 120
    ENVIRONMENT "TEST_RUNNER_UNSTABLE=1;HANG_TABLE_PRINT=1;NEVER=t1: raw write;EXPECT_TOO=\"name\":\"t3\",\"event\":\"failed\",\"message\":\"the run was interrupted by Ctrl-C while this test ran\";XML_FAILED=t3=the run was interrupted by Ctrl-C while this test ran")
endif()
if(SCRIPT_PROGRAM)
  # The fake product shares the console and gets the Ctrl-C too: when it
  # dies of it before our handler has run, the scenario in flight is
  # reported failed before the stop. Either way no scenario passes, the
  # report is complete and the run ends as by Ctrl-C.
  add_test(NAME e2e.windows_interrupt_primer
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows_interrupt.sh
      "test result: FAILED. 0 passed;"
      $<TARGET_FILE:ctrl_c> 5000 primer_first_run.exe --test-threads 1 -- ${CMAKE_CROSSCOMPILING_EMULATOR}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:primer_first_run>)
  set_tests_properties(e2e.windows_interrupt_primer PROPERTIES TIMEOUT 120
    ENVIRONMENT "BUILD_BIN_EXE_qor=$<TARGET_FILE:fake_qor>;FAKE_QOR_MODE=sleep:60000")
endif()

# The JUnit file of XML_OUTPUT_FILE on the null device is written in place,
# never renamed over, and a directory is an error before any test runs.
add_golden_case(NAME windows_report_paths_nul EXE report_paths ARGS --test-threads 1 passes
                ENV XML_OUTPUT_FILE=NUL GOLDEN report_paths/windows_nul.txt)
add_golden_case(NAME windows_report_paths_directory EXE report_paths
                ARGS --test-threads 1 passes ENV XML_OUTPUT_FILE=.
                REPLACE "message: \"[^\"]* is a directory" "message: \"<dir> is a directory"
                GOLDEN report_paths/windows_directory.txt)
# Relative report paths are fixed as the run starts: a test that changes the
# working directory does not move them.
string(REPLACE ";" "|" win_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
add_test(NAME e2e.windows_report_paths_relative
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:report_paths> "-DEMULATOR=${win_emulator}"
          -DTMP=${CMAKE_BINARY_DIR}/e2e-tmp/report_paths_relative
          -P ${CMAKE_CURRENT_LIST_DIR}/report_paths/relative_paths.cmake)
