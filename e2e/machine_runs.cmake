# End-to-end checks of the JSON and JUnit reports on real runs of the runner
# over report_table (fixtures/report_table): every case is compared with its
# golden file under e2e/golden/machine_runs/, and each report is handed to the
# consumers (jq; xmllint with the JUnit schema and the junit2json reader)
# whose view is compared as well. Every case uses one worker, so that the
# order of the lines is fixed.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

set(runs_consumer ${CMAKE_SOURCE_DIR}/e2e/machine_consumer_case.sh)
# JUnit time attributes vary only when times are reported; without time
# reporting they must stay "0", so only timed cases normalise them.
set(runs_junit_times "time=\"[0-9.]+\"" "time=\"<T>\"")
set(runs_view_times "s/\"time\":\"[0-9.]+\"/\"time\":\"<T>\"/g")

# The runner settings a consumer run must not inherit from the caller's shell.
set(runs_clean_env
  "TEST_RUNNER_THREADS=unset:" "TEST_RUNNER_NOCAPTURE=unset:" "TEST_RUNNER_SHUFFLE=unset:"
  "TEST_RUNNER_SHUFFLE_SEED=unset:" "TEST_RUNNER_TIME_UNIT=unset:"
  "TEST_RUNNER_TIME_INTEGRATION=unset:" "TEST_RUNNER_TIME_DOCTEST=unset:"
  "TEST_RUNNER_BACKTRACE=unset:")

# machine_run_case(NAME FORMAT [TIMED] [NO_CONSUMER] [ARGS ...] [ENV NAME=VALUE ...])
# Runs "report_table -X unstable --format FORMAT --test-threads 1 ARGS" with
# TEST_RUNNER_UNSTABLE=1, compares the output with the golden file
# FORMAT_NAME.txt and, unless NO_CONSUMER, the consumer's view with
# consumer/FORMAT_NAME.txt. TIMED normalises JUnit time attributes.
function(machine_run_case name format)
  cmake_parse_arguments(ARG "TIMED;NO_CONSUMER" "" "ARGS;ENV" ${ARGN})
  set(case ${format}_${name})
  set(args -X unstable --format ${format} --test-threads 1 ${ARG_ARGS})
  set(replace)
  set(view_edits)
  if(ARG_TIMED)
    set(replace REPLACE ${runs_junit_times})
    set(view_edits --sed ${runs_view_times})
  endif()
  add_golden_case(NAME machine_runs_${case} EXE report_table ARGS ${args}
                  ENV TEST_RUNNER_UNSTABLE=1 ${ARG_ENV} ${replace}
                  GOLDEN machine_runs/${case}.txt)
  if(ARG_NO_CONSUMER)
    return()
  endif()
  add_test(NAME e2e.machine_runs_consumer_${case}
    COMMAND ${runs_consumer} --runner ${view_edits} $<TARGET_FILE:report_table> ${format}
      ${CMAKE_SOURCE_DIR}/e2e/golden/machine_runs/consumer/${case}.txt
      ${CMAKE_BINARY_DIR}/e2e-actual/machine_runs/consumer/${case}.txt
      --test-threads 1 ${ARG_ARGS})
  set(mods ${runs_clean_env})
  foreach(e ${ARG_ENV})
    string(REGEX REPLACE "^([^=]*)=(.*)$" "\\1=set:\\2" e "${e}")
    list(APPEND mods "${e}")
  endforeach()
  set_tests_properties(e2e.machine_runs_consumer_${case} PROPERTIES
                       ENVIRONMENT_MODIFICATION "${mods}")
endfunction()

foreach(format json junit)
  # Every result kind in one run, with and without the output of passing tests.
  machine_run_case(all ${format})
  machine_run_case(all_show_output ${format} ARGS --show-output)
  # Selections by result kind.
  machine_run_case(passing ${format} ARGS passes)
  machine_run_case(passing_show_output ${format} ARGS passes --show-output)
  machine_run_case(failing ${format} ARGS fail)
  machine_run_case(failed_with_message ${format} ARGS --exact failed_with_message)
  machine_run_case(ignored ${format} ARGS ignored)
  machine_run_case(include_ignored ${format} ARGS --include-ignored ignored)
  machine_run_case(include_ignored_show_output ${format} ARGS --include-ignored --show-output ignored)
  # Times: reported, and a failure by time limit of a test that printed.
  machine_run_case(report_time ${format} TIMED
    ARGS --report-time --exact passes_with_output fails_quietly ignored_with_message)
  machine_run_case(ensure_time ${format} TIMED
    ARGS --ensure-time --exact sleeps_past_time_limit passes_quietly
    ENV TEST_RUNNER_TIME_UNIT=10,20)
  machine_run_case(ensure_time_show_output ${format} TIMED
    ARGS --ensure-time --show-output --exact sleeps_past_time_limit
    ENV TEST_RUNNER_TIME_UNIT=10,20)
  # Nothing selected, and a shuffled run with a fixed seed.
  machine_run_case(empty ${format} ARGS no_such_test)
  machine_run_case(shuffled ${format} ARGS --shuffle-seed 7)
  # Benchmark mode reports every test as ignored, without running it.
  machine_run_case(bench ${format} ARGS --bench)
  # No colour, even when asked for on a terminal type that has colours.
  machine_run_case(color_always ${format}
    ARGS --color always --show-output passes_with_output fails_quietly ENV TERM=xterm)
  # Without capture the test's own output goes to standard error while a
  # machine format holds standard output: the document stays whole.
  machine_run_case(no_capture ${format} ARGS --no-capture --exact passes_with_output)
endforeach()

foreach(format json junit)
  # Several workers: results in varying order, still read whole by the
  # consumers.
  add_test(NAME e2e.machine_runs_parallel_${format}
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/machine_parallel_case.sh $<TARGET_FILE:report_table> ${format})
  set_tests_properties(e2e.machine_runs_parallel_${format} PROPERTIES
                       ENVIRONMENT_MODIFICATION "${runs_clean_env}")
  # Each JSON line in one write; the JUnit declaration in one, the document
  # after it. LeakSanitizer cannot work under a tracer (strace): keep the address
  # checks, leave the leak check to the other cases.
  # Through the report's own descriptor, never descriptor 1, also while the
  # tests print there with printf, puts and write (hang_table without its
  # hanging test).
  add_test(NAME e2e.machine_runs_single_write_${format}
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/machine_single_write_case.sh $<TARGET_FILE:report_table> ${format})
  add_test(NAME e2e.machine_runs_single_write_printing_${format}
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/machine_single_write_case.sh $<TARGET_FILE:report_table> ${format}
            $<TARGET_FILE:hang_table>)
  set_tests_properties(e2e.machine_runs_single_write_${format}
                       e2e.machine_runs_single_write_printing_${format} PROPERTIES
                       SKIP_RETURN_CODE 77
                       ENVIRONMENT_MODIFICATION "${runs_clean_env};ASAN_OPTIONS=set:detect_leaks=0")
endforeach()

# Tests that print past the capture (printf, puts, write to descriptor 1)
# beside a JSON or JUnit report on standard output: both reports and the
# XML_OUTPUT_FILE document parse and hold every test, in both modes, with one
# worker and several, with capture and without (e2e/machine_print_case.sh);
# and when a test aborts the process after it printed, the reports with
# their crash ending.
foreach(mode thread process)
  foreach(workers 1 3)
    foreach(capture capture no_capture)
      set(flag)
      if(capture STREQUAL no_capture)
        set(flag --no-capture)
      endif()
      add_test(NAME e2e.machine_print_${mode}_${workers}_workers_${capture}
        COMMAND ${CMAKE_SOURCE_DIR}/e2e/machine_print_case.sh $<TARGET_FILE:hang_table>
                ${mode} ${workers} ${flag})
    endforeach()
  endforeach()
endforeach()
add_test(NAME e2e.machine_print_thread_1_workers_crash
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/machine_print_case.sh $<TARGET_FILE:hang_table> thread 1 crash)

# Listings: discovered lines in JSON; the pretty listing for JUnit, which no
# JUnit consumer could read.
machine_run_case(list json ARGS --list)
machine_run_case(list_ignored json ARGS --list --ignored)
machine_run_case(list junit NO_CONSUMER ARGS --list)

# The machine formats need the unstable-features switch, even with the
# setting present: refused with status 101 and nothing on standard output.
# The switch itself needs the setting to be present, with any value: "0" and
# the empty value enable it too.
foreach(format json junit)
  add_golden_case(NAME machine_runs_${format}_without_unstable_switch EXE report_table
                  ARGS --format ${format} ENV TEST_RUNNER_UNSTABLE=1
                  GOLDEN machine_runs/${format}_without_unstable_switch.txt)
  add_golden_case(NAME machine_runs_${format}_without_unstable_setting EXE report_table
                  ARGS -X unstable --format ${format}
                  GOLDEN machine_runs/${format}_without_unstable_setting.txt)
endforeach()
add_golden_case(NAME machine_runs_json_unstable_setting_0 EXE report_table
                ARGS -Xunstable --format=json --exact passes_quietly ENV TEST_RUNNER_UNSTABLE=0
                GOLDEN machine_runs/json_unstable_setting_0.txt)
add_golden_case(NAME machine_runs_junit_unstable_setting_empty EXE report_table
                ARGS -X unstable --format junit --exact passes_quietly ENV TEST_RUNNER_UNSTABLE=
                GOLDEN machine_runs/junit_unstable_setting_empty.txt)

# A report that cannot be written: status 101, the error line, and nothing
# of the report beyond what was written before the failure.
foreach(entry full|json full|junit list_full|json list_full|junit
              closed|json closed|junit closed_log|json closed_log|junit
              broken_pipe|json broken_pipe|junit file_limit|json file_limit|junit)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 failure)
  list(GET fields 1 format)
  add_test(NAME e2e.machine_runs_write_error_${failure}_${format}
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/machine_write_error_case.sh
      $<TARGET_FILE:report_table> ${failure} ${format})
endforeach()
