# Failed tests run again (TEST_RUNNER_RETRIES), on the flaky table
# (fixtures/flaky_table): every format in both modes, the JUnit and trace
# files, fail fast, and the setting's fault.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

add_test(NAME e2e.retries COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/retries.sh
                                  $<TARGET_FILE:flaky_table>)
set_tests_properties(e2e.retries PROPERTIES TIMEOUT 120)
add_golden_case(NAME retries_bad EXE flaky_table ENV TEST_RUNNER_RETRIES=often
                GOLDEN retries/bad_setting.txt)
