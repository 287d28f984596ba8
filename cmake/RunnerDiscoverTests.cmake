# runner_discover_tests(target [PREFIX p] [ENVIRONMENT NAME=VALUE ...]
#                       [EXTRA_ARGS arg ...])
#
# Registers every test of a runner executable with ctest by name, the way
# gtest_discover_tests does for GoogleTest: when ctest starts, it runs the
# executable with --list and adds one ctest test per listed test, each running
# the executable with --exact, the EXTRA_ARGS and that name. So `ctest -R
# name` and IDE test explorers see single tests.
#
# A test the table marks ignored is reported by the runner as ignored, and its
# run's summary says "1 ignored": ctest then shows it as skipped ("Not Run"),
# and its JUnit output as a skipped test whose output holds the ignore message,
# instead of as passed. EXTRA_ARGS --include-ignored runs such tests instead.
function(runner_discover_tests target)
  cmake_parse_arguments(ARG "" "PREFIX" "ENVIRONMENT;EXTRA_ARGS" ${ARGN})
  if(NOT ARG_PREFIX)
    set(ARG_PREFIX ${target})
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${ARG_PREFIX}_runner_tests.cmake")
  string(REPLACE ";" " " emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  file(GENERATE OUTPUT "${include_file}" CONTENT "
set(exe \"$<TARGET_FILE:${target}>\")
set(emulator ${emulator})
if(NOT EXISTS \"\${exe}\")
  add_test(${ARG_PREFIX}_NOT_BUILT \"\${exe}\")
  return()
endif()
execute_process(COMMAND \${emulator} \"\${exe}\" --list
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  add_test(${ARG_PREFIX}_DISCOVERY_FAILED \"\${exe}\" --list)
  return()
endif()
string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
# A run of exactly one ignored test ends \"test result: ok. 0 passed; 0
# failed; 1 ignored; ...\"; the semicolons are matched by dots, as a property
# value would split at them.
set(environment [==[${ARG_ENVIRONMENT}]==])
set(extra_args [==[${ARG_EXTRA_ARGS}]==])
foreach(line \${lines})
  if(line MATCHES \"^(.+): (test|benchmark)$\")
    set(name \"\${CMAKE_MATCH_1}\")
    add_test(\"${ARG_PREFIX}.\${name}\" \${emulator} \"\${exe}\" --exact \${extra_args} \"\${name}\")
    set_tests_properties(\"${ARG_PREFIX}.\${name}\" PROPERTIES ENVIRONMENT \"\${environment}\"
      SKIP_REGULAR_EXPRESSION \"test result: ok\\\\. 0 passed. 0 failed. 1 ignored. \")
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
