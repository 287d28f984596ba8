# add_golden_case(): one end-to-end test that runs a built executable and
# compares its exit status, standard output and standard error with a golden
# file, after normalising times, thread ids and the like.
#
#   add_golden_case(NAME demo_pretty_failing
#     EXE demo                     # target name, or an absolute path
#     ARGS --test-threads 1 fails
#     ENV TEST_RUNNER_UNSTABLE=1   # NAME=VALUE sets, NAME= sets empty, -NAME unsets
#     STDIN path/to/input          # optional
#     REPLACE "regex" "replacement" ...  # extra normalisations, in pairs
#     GOLDEN area/name.txt         # under e2e/golden/; default <NAME>.txt
#     ACTUAL area/name.txt)        # under e2e-actual/ in the build; default GOLDEN
#
# The golden file reads:
#   status: N
#   --- stdout
#   <bytes>
#   --- stderr
#   <bytes>
# Run ctest with UPDATE_GOLDEN=1 in the environment to (re)write golden files.
# Every runner setting (TEST_RUNNER_*, the sharding variables), TERM and colour
# variables are unset unless the case sets them, so the ambient shell cannot
# change a result.

set(GOLDEN_DIR ${CMAKE_SOURCE_DIR}/e2e/golden)
set(GOLDEN_DRIVER ${CMAKE_SOURCE_DIR}/cmake/run_golden_case.cmake)

function(add_golden_case)
  cmake_parse_arguments(ARG "" "NAME;EXE;STDIN;GOLDEN;ACTUAL;WORKING_DIRECTORY" "ARGS;ENV;REPLACE"
                        ${ARGN})
  if(NOT ARG_GOLDEN)
    set(ARG_GOLDEN ${ARG_NAME}.txt)
  endif()
  if(NOT ARG_ACTUAL)
    set(ARG_ACTUAL ${ARG_GOLDEN})
  endif()
  if(TARGET ${ARG_EXE})
    set(exe $<TARGET_FILE:${ARG_EXE}>)
  else()
    set(exe ${ARG_EXE})
  endif()
  # Lists travel to the driver joined by the unit separator (CMake strings have
  # no \x escape, hence string(ASCII)).
  string(ASCII 31 sep)
  string(REPLACE ";" "${sep}" args "${ARG_ARGS}")
  string(REPLACE ";" "${sep}" replace "${ARG_REPLACE}")
  string(REPLACE ";" "${sep}" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  add_test(NAME e2e.${ARG_NAME}
    COMMAND ${CMAKE_COMMAND}
      "-DEXE=${exe}" "-DARGS=${args}" "-DEMULATOR=${emulator}"
      "-DSTDIN=${ARG_STDIN}" "-DREPLACE=${replace}"
      "-DGOLDEN=${GOLDEN_DIR}/${ARG_GOLDEN}"
      "-DACTUAL=${CMAKE_BINARY_DIR}/e2e-actual/${ARG_ACTUAL}"
      -P ${GOLDEN_DRIVER}
    WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
  set(mods
    "TEST_RUNNER_THREADS=unset:" "TEST_RUNNER_NOCAPTURE=unset:" "TEST_RUNNER_SHUFFLE=unset:"
    "TEST_RUNNER_SHUFFLE_SEED=unset:" "TEST_RUNNER_TIME_UNIT=unset:"
    "TEST_RUNNER_TIME_INTEGRATION=unset:" "TEST_RUNNER_TIME_DOCTEST=unset:"
    "TEST_RUNNER_UNSTABLE=unset:" "TEST_RUNNER_BACKTRACE=unset:" "TERM=unset:"
    "TERMINFO=unset:" "TERMINFO_DIRS=unset:" "MSYSCON=unset:" "TEST_TOTAL_SHARDS=unset:"
    "TEST_SHARD_INDEX=unset:" "TEST_SHARD_STATUS_FILE=unset:" "TEST_RUNNER_ISOLATION=unset:"
    "TEST_RUNNER_KILL_AFTER=unset:" "TEST_RUNNER_RETRIES=unset:")
  foreach(e ${ARG_ENV})
    if(e MATCHES "^-(.*)$")
      list(APPEND mods "${CMAKE_MATCH_1}=unset:")
    elseif(e MATCHES "^([^=]*)=(.*)$")
      list(APPEND mods "${CMAKE_MATCH_1}=set:${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set_tests_properties(e2e.${ARG_NAME} PROPERTIES ENVIRONMENT_MODIFICATION "${mods}")
endfunction()
