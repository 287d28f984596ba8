# End-to-end cases of the GoogleTest front end (gtest/): a GoogleTest suite
# that misbehaves on purpose (fixtures/gtest_table) run on threads and in
# processes, listed and filtered with GoogleTest's flags, sharded by
# GoogleTest's variables; and GoogleTest's own samples and leveldb's suite
# built both against GoogleTest and against the front end, with the same
# outcome for every test.

# The death test's child is a fork of a runner whose other threads hold
# memory; LeakSanitizer's check at the child's exit() would count that as
# leaked and change the exit status the death test checks.
set(no_leak_check)
if(PRIMER_SANITIZE MATCHES "address")
  set(no_leak_check ASAN_OPTIONS=detect_leaks=0)
endif()
set(gtest_table_env ENV ${no_leak_check})

# Death tests that hold and fail (fixtures/gtest_death), on threads and in
# processes: in a fork of the test's process, and in the test executable
# started anew to run the test up to its death test, as on Windows (where
# it is the only way) and with --gtest_death_test_style=threadsafe. Every
# way reads the same. On Windows the source paths have backslashes.
set(death_paths "fixtures.gtest_death.gtest_death\\.cc" "fixtures/gtest_death/gtest_death.cc")
add_golden_case(NAME gtest_death_threads EXE gtest_death ARGS --test-threads 1
  ENV ${no_leak_check} REPLACE ${death_paths} GOLDEN gtest/death.txt)
add_golden_case(NAME gtest_death_processes EXE gtest_death ARGS --test-threads 1
  ENV TEST_RUNNER_ISOLATION=process ${no_leak_check} REPLACE ${death_paths}
  GOLDEN gtest/death.txt
  ACTUAL gtest/death_processes.txt)
if(CMAKE_CROSSCOMPILING)
  # The other cases' table (fixtures/gtest_table) is left to the host build.
  return()
endif()
add_golden_case(NAME gtest_death_threadsafe EXE gtest_death
  ARGS --test-threads 1 --gtest_death_test_style=threadsafe ENV ${no_leak_check}
  GOLDEN gtest/death.txt ACTUAL gtest/death_threadsafe.txt)
add_golden_case(NAME gtest_death_threadsafe_processes EXE gtest_death
  ARGS --test-threads 1 --gtest_death_test_style=threadsafe
  ENV TEST_RUNNER_ISOLATION=process ${no_leak_check}
  GOLDEN gtest/death.txt ACTUAL gtest/death_threadsafe_processes.txt)
add_golden_case(NAME gtest_table_threads EXE gtest_table ARGS --test-threads 1
  ${gtest_table_env} GOLDEN gtest/table_threads.txt)
add_golden_case(NAME gtest_table_processes EXE gtest_table ARGS --test-threads 1
  ENV TEST_RUNNER_ISOLATION=process GOLDEN gtest/table_processes.txt)
add_golden_case(NAME gtest_list_tests EXE gtest_table ARGS --gtest_list_tests
  GOLDEN gtest/list_tests.txt)
add_golden_case(NAME gtest_filter EXE gtest_table
  ARGS --test-threads 1 --gtest_also_run_disabled_tests "--gtest_filter=Checks.*:Counter.*-*Death*:*.Fatal*:*Trace*"
  GOLDEN gtest/filter.txt)
add_golden_case(NAME gtest_shard EXE gtest_table ARGS --test-threads 1 -q
  ENV GTEST_TOTAL_SHARDS=3 GTEST_SHARD_INDEX=1 GOLDEN gtest/shard.txt)

# Checks on threads a test starts (fixtures/gtest_threads): on one worker,
# as GoogleTest runs them, on threads and in processes; and on two workers,
# where only the runner's own helper threads find their test. Under
# ThreadSanitizer too (label `threads`).
add_golden_case(NAME gtest_threads_helpers EXE gtest_threads
  ARGS --test-threads 1 --gtest_filter=Helpers.* GOLDEN gtest/threads_helpers.txt)
add_golden_case(NAME gtest_threads_helpers_processes EXE gtest_threads
  ARGS --test-threads 1 --gtest_filter=Helpers.* ENV TEST_RUNNER_ISOLATION=process
  GOLDEN gtest/threads_helpers_processes.txt)
add_test(NAME e2e.gtest_threads_parallel
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/gtest_threads_case.sh $<TARGET_FILE:gtest_threads>)
set_tests_properties(e2e.gtest_threads_helpers e2e.gtest_threads_helpers_processes
  e2e.gtest_threads_parallel PROPERTIES LABELS threads)

# The real suites: where Debian's GoogleTest sources are (and, for leveldb,
# the shared folder beside the checkout). Each builds twice, so they are
# kept to the optimised native build.
if(PRIMER_SANITIZE)
  return()
endif()
# The small table of e2e/gtest_small against the installed GTest package:
# its tests through CMake's gtest_discover_tests and ctest, and its
# --gtest_output=json report against GoogleTest's.
add_test(NAME e2e.gtest_discover_tests
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/gtest_small.sh discover ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
          ${CMAKE_BINARY_DIR}/gtest_small/discover)
set_tests_properties(e2e.gtest_discover_tests PROPERTIES TIMEOUT 600)
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  return()
endif()
add_test(NAME e2e.gtest_json_parity
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/gtest_small.sh json ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
          ${CMAKE_BINARY_DIR}/gtest_small/json)
set_tests_properties(e2e.gtest_json_parity PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
foreach(suite samples leveldb)
  add_test(NAME e2e.gtest_${suite}_parity
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/gtest_real_suites.sh ${suite} ${CMAKE_SOURCE_DIR}
            ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/gtest_real_suites/${suite})
  set_tests_properties(e2e.gtest_${suite}_parity PROPERTIES
    TIMEOUT 1200 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
endforeach()
