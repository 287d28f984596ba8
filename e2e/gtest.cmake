# End-to-end cases of the GoogleTest front end (gtest/): a GoogleTest suite
# that misbehaves on purpose (fixtures/gtest_table) run on threads and in
# processes, listed and filtered with GoogleTest's flags, sharded by
# GoogleTest's variables; and GoogleTest's own samples and leveldb's suite
# built both against GoogleTest and against the front end, with the same
# outcome for every test.
if(CMAKE_CROSSCOMPILING)
  # The table's death test forks, which Windows cannot.
  return()
endif()

# The death test's child is a fork of a runner whose other threads hold
# memory; LeakSanitizer's check at the child's exit() would count that as
# leaked and change the exit status the death test checks.
set(gtest_table_env)
if(PRIMER_SANITIZE MATCHES "address")
  set(gtest_table_env ENV ASAN_OPTIONS=detect_leaks=0)
endif()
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

# The real suites: where Debian's GoogleTest sources are (and, for leveldb,
# the shared folder beside the checkout). Each builds twice, so they are
# kept to the optimised native build.
if(PRIMER_SANITIZE)
  return()
endif()
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  return()
endif()
foreach(suite samples leveldb)
  add_test(NAME e2e.gtest_${suite}_parity
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/gtest_real_suites.sh ${suite} ${CMAKE_SOURCE_DIR}
            ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/gtest_real_suites/${suite})
  set_tests_properties(e2e.gtest_${suite}_parity PROPERTIES
    TIMEOUT 1200 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
endforeach()
