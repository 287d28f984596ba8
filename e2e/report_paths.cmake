# The report paths checked and fixed before any test runs (relative paths,
# directories, FIFOs, devices), and the settings whose values are not text.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

add_test(NAME e2e.report_paths
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/report_paths_case.sh $<TARGET_FILE:report_paths>)
set_tests_properties(e2e.report_paths PROPERTIES TIMEOUT 300)

add_test(NAME e2e.settings_not_text
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/settings_not_text_case.sh $<TARGET_FILE:report_paths>
          $<TARGET_FILE:primer_first_run>)
set_tests_properties(e2e.settings_not_text PROPERTIES TIMEOUT 300)
