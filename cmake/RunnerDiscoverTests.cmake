# runner_discover_tests(target [PREFIX p] [ENVIRONMENT NAME=VALUE ...])
#
# Registers every test of a runner executable with ctest by name, the way
# gtest_discover_tests does for GoogleTest: when ctest starts, it runs the
# executable with --list and adds one ctest test per listed test, each running
# the executable with --exact and that name. So `ctest -R name` and IDE test
# explorers see single tests.
function(runner_discover_tests target)
  cmake_parse_arguments(ARG "" "PREFIX" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_PREFIX)
    set(ARG_PREFIX ${target})
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_runner_tests.cmake")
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
set(environment [==[${ARG_ENVIRONMENT}]==])
foreach(line \${lines})
  if(line MATCHES \"^(.+): (test|benchmark)$\")
    set(name \"\${CMAKE_MATCH_1}\")
    add_test(\"${ARG_PREFIX}.\${name}\" \${emulator} \"\${exe}\" --exact \"\${name}\")
    set_tests_properties(\"${ARG_PREFIX}.\${name}\" PROPERTIES ENVIRONMENT \"\${environment}\")
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
