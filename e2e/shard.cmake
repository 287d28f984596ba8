# End-to-end cases of sharding: a script plays the build farm's part over the
# demo table and the primer suite (every shard touches the status file; the
# shards partition the selection, in table order and shuffled), and bad
# settings stop the run with status 101 before anything runs.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

add_test(NAME e2e.shard_protocol_demo
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/shard_protocol.sh $<TARGET_FILE:demo> "1 2 3 7 25"
          --skip slow_test)
add_test(NAME e2e.shard_protocol_primer
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/shard_protocol.sh $<TARGET_FILE:primer_first_run> "2 3 7 9")
set_tests_properties(e2e.shard_protocol_primer PROPERTIES
  ENVIRONMENT "BUILD_BIN_EXE_qor=$<TARGET_FILE:qor>")

# name, then the settings
set(shard_bad_cases
  "total_zero|TEST_TOTAL_SHARDS=0|TEST_SHARD_INDEX=0"
  "index_too_big|TEST_TOTAL_SHARDS=3|TEST_SHARD_INDEX=3"
  "index_word|TEST_TOTAL_SHARDS=3|TEST_SHARD_INDEX=first"
  "total_only|TEST_TOTAL_SHARDS=3"
  "index_only|TEST_SHARD_INDEX=0"
  "status_file_unwritable|TEST_TOTAL_SHARDS=2|TEST_SHARD_INDEX=0|TEST_SHARD_STATUS_FILE=/nonexistent-dir/status")
foreach(entry ${shard_bad_cases})
  string(REPLACE "|" ";" fields "${entry}")
  list(POP_FRONT fields name)
  add_golden_case(NAME shard_${name} EXE demo ARGS --test-threads 1 addition_works ENV ${fields}
                  GOLDEN shard/${name}.txt)
endforeach()
# One shard of a run: the tests of other shards count as filtered out.
add_golden_case(NAME shard_one_of_three EXE demo ARGS --test-threads 1 expected_failure
                ENV TEST_TOTAL_SHARDS=3 TEST_SHARD_INDEX=1 GOLDEN shard/one_of_three.txt)
