# End-to-end cases of the run as people watch it, on the paced table
# (fixtures/paced_table), whose tests take known times: the slowest tests
# after the summary, and the settings that stop a run before it starts.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

set(watch_times ": [0-9]+\\.[0-9][0-9]s\n" ": <T>s\n")

# watch_case(NAME [ARGS ...] [ENV ...])
function(watch_case name)
  cmake_parse_arguments(ARG "" "" "ARGS;ENV" ${ARGN})
  add_golden_case(NAME watch_${name} EXE paced_table ARGS ${ARG_ARGS} ENV ${ARG_ENV}
                  REPLACE ${watch_times} GOLDEN watch/${name}.txt)
endfunction()

watch_case(slowest ARGS --test-threads 4 ENV TEST_RUNNER_SLOWEST=1)
# A run of one test lists none; terse never does.
watch_case(slowest_one_test ARGS --exact encodes_the_video ENV TEST_RUNNER_SLOWEST=1)
watch_case(slowest_terse ARGS --test-threads 1 -q ENV TEST_RUNNER_SLOWEST=1 PACED_TABLE_SCALE=0)
watch_case(slowest_bad ENV TEST_RUNNER_SLOWEST=fast)
watch_case(status_bad ENV TEST_RUNNER_STATUS=always)

# The trace file after a whole run and after a crash, read back.
add_test(NAME e2e.trace_file
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/trace_file.sh $<TARGET_FILE:paced_table>
          $<TARGET_FILE:crash_table>)
set_tests_properties(e2e.trace_file PROPERTIES TIMEOUT 120)

# The README's pictures are made by hand (scripts/pictures.sh installs a
# browser); CI only checks that the script parses.
add_test(NAME e2e.pictures_script COMMAND bash -n ${PROJECT_SOURCE_DIR}/scripts/pictures.sh)
