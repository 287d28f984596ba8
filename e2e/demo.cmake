# End-to-end cases of the runner on the demo table (fixtures/demo): formats,
# selection, capture, fail fast, timing, shuffle, environment settings,
# backtraces, output errors and the command line. Every case that runs more
# than one test uses one worker, so that the order of results is fixed; the
# slow test is selected only where it is the point.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

set(demo_common --test-threads 1 --skip slow_test)
set(demo_times "<[0-9]+\\.[0-9][0-9][0-9]s>" "<T>")
# Frame lines differ between builds: one marker stands for them all.
set(demo_frames "(\n  [0-9]+: [^\n]*)+" "\n  <frames>")
set(demo_bench " *[0-9,]+ ns/iter \\(\\+/- [0-9,]+\\)" " <N> ns/iter (+/- <N>)")

# demo_case(NAME [ARGS ...] [ENV ...] [REPLACE ...])
function(demo_case name)
  cmake_parse_arguments(ARG "" "" "ARGS;ENV;REPLACE" ${ARGN})
  add_golden_case(NAME demo_${name} EXE demo ARGS ${ARG_ARGS} ENV ${ARG_ENV}
                  REPLACE ${ARG_REPLACE} GOLDEN demo/${name}.txt)
endfunction()

# Formats and worker counts.
demo_case(pretty ARGS ${demo_common})
demo_case(terse ARGS -q ${demo_common})
demo_case(two_workers_one_test ARGS --test-threads 2 --exact prints_and_fails)
demo_case(threads_env_plus ARGS --exact prints_and_passes --show-output ENV TEST_RUNNER_THREADS=+2)

# Selection.
demo_case(filter ARGS --test-threads 1 expected_failure)
demo_case(exact ARGS --test-threads 1 --exact addition_works prints)
demo_case(skip ARGS --test-threads 1 prints --skip fails)
demo_case(exact_skip ARGS --test-threads 1 --exact prints_and_fails prints_and_passes --skip prints_and_fails)
demo_case(ignored ARGS --test-threads 1 --ignored)
demo_case(include_ignored ARGS --test-threads 1 --include-ignored ignored)
demo_case(exclude_should_panic ARGS --test-threads 1 -X unstable --exclude-should-panic expected
          ENV TEST_RUNNER_UNSTABLE=1)
demo_case(list ARGS --list)
demo_case(list_terse ARGS --list --format terse)
demo_case(list_ignored ARGS --list --ignored)

# Capture.
demo_case(show_output ARGS --test-threads 1 --show-output prints)
demo_case(no_capture ARGS --test-threads 1 --no-capture prints)
demo_case(no_capture_env ARGS --test-threads 1 prints_and_passes ENV TEST_RUNNER_NOCAPTURE=)
demo_case(threads ARGS --test-threads 1 helper_thread after_reporting)

# Fail fast, timing, shuffle.
demo_case(fail_fast ARGS ${demo_common} -X unstable --fail-fast ENV TEST_RUNNER_UNSTABLE=1)
# With two workers the slow test is still running when the other fails: the
# table's abandoned-exit handlers run after the report, last added first.
demo_case(fail_fast_abandons ARGS --test-threads 2 -X unstable --fail-fast --exact prints_and_fails slow_test
          ENV TEST_RUNNER_UNSTABLE=1)
demo_case(report_time ARGS --test-threads 1 -X unstable --report-time addition prints_and_passes
          ENV TEST_RUNNER_UNSTABLE=1 REPLACE ${demo_times})
demo_case(ensure_time_slow ARGS --test-threads 1 -X unstable --ensure-time slow_test integration
          ENV TEST_RUNNER_UNSTABLE=1 REPLACE ${demo_times})
demo_case(ensure_time_unit_env ARGS --test-threads 1 -X unstable --ensure-time addition
          ENV TEST_RUNNER_UNSTABLE=1 TEST_RUNNER_TIME_UNIT=0,0 REPLACE ${demo_times})
demo_case(time_unit_no_comma ARGS -X unstable --report-time ENV TEST_RUNNER_UNSTABLE=1 TEST_RUNNER_TIME_UNIT=50)
demo_case(time_unit_not_number ARGS -X unstable --report-time ENV TEST_RUNNER_UNSTABLE=1 TEST_RUNNER_TIME_UNIT=5x,10)
demo_case(time_unit_warn_above ARGS -X unstable --ensure-time ENV TEST_RUNNER_UNSTABLE=1 TEST_RUNNER_TIME_UNIT=20,10)
demo_case(time_unit_unread ARGS --test-threads 1 addition ENV TEST_RUNNER_TIME_UNIT=nonsense)
demo_case(shuffle_seed ARGS ${demo_common} -X unstable --shuffle-seed 7 ENV TEST_RUNNER_UNSTABLE=1)
demo_case(shuffle_seed_env ARGS ${demo_common} -X unstable ENV TEST_RUNNER_UNSTABLE=1 TEST_RUNNER_SHUFFLE_SEED=+7)
demo_case(shuffle_seed_env_bad ARGS -X unstable ENV TEST_RUNNER_UNSTABLE=1 TEST_RUNNER_SHUFFLE_SEED=seven)

# Worker count setting.
demo_case(threads_env_zero ENV TEST_RUNNER_THREADS=0)
demo_case(threads_env_word ENV TEST_RUNNER_THREADS=many)
demo_case(threads_env_space ENV "TEST_RUNNER_THREADS= 2")

# Benchmarks.
demo_case(bench ARGS --bench REPLACE ${demo_bench})
demo_case(bench_and_tests ARGS --bench --test --test-threads 2 --exact bench_sum addition_works
          REPLACE ${demo_bench})

# Backtraces: the first failure of the process carries the hint when they are off.
demo_case(backtrace_unset ARGS --test-threads 1 prints_and_fails throws_int)
demo_case(backtrace_0 ARGS --test-threads 1 prints_and_fails throws_int ENV TEST_RUNNER_BACKTRACE=0)
demo_case(backtrace_1 ARGS --test-threads 1 --exact prints_and_fails ENV TEST_RUNNER_BACKTRACE=1
          REPLACE ${demo_frames})
demo_case(backtrace_full ARGS --test-threads 1 --exact prints_and_fails ENV TEST_RUNNER_BACKTRACE=full
          REPLACE ${demo_frames})

# Command-line errors: status 101, nothing on standard output.
demo_case(cli_threads_zero ARGS --test-threads 0)
demo_case(cli_unknown_option ARGS --frobnicate)
demo_case(cli_unknown_option_not_ascii ARGS --café-✓)
demo_case(cli_bad_format ARGS --format xml)
demo_case(cli_fail_fast_gated ARGS --fail-fast)

# Cases the golden driver cannot express (redirections, pipes, merged
# streams) run through a small script.
foreach(script_case logfile dev_full_list dev_full_run reader_gone terminate)
  add_test(NAME e2e.demo_${script_case}
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/demo_script_case.sh $<TARGET_FILE:demo> ${script_case}
      ${CMAKE_SOURCE_DIR}/e2e/golden/demo/${script_case}.txt
      ${CMAKE_BINARY_DIR}/e2e-actual/demo/${script_case}.txt)
  set_tests_properties(e2e.demo_${script_case} PROPERTIES ENVIRONMENT_MODIFICATION
    "TEST_RUNNER_THREADS=unset:;TEST_RUNNER_NOCAPTURE=unset:;TEST_RUNNER_BACKTRACE=unset:;TERM=unset:")
endforeach()
