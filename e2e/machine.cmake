# End-to-end checks of the machine-readable reports: report_sample drives the
# JSON and JUnit writers over fixed results; each case is compared with its
# golden file, and the output is handed to real consumers (jq; xmllint with the
# JUnit schema and the junit2json reader) whose view is compared as well.
# The checks compare exact bytes and pipe through host tools; the writers'
# bytes on Windows are covered by the unit tests run under Wine, and the
# sample's own text-mode standard output there would only add CRs.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

# name, format, case, extra arguments
set(machine_cases
  "json_empty|json|empty|"
  "json_mixed|json|mixed|"
  "json_mixed_show_output|json|mixed|--show-output"
  "json_timed|json|timed|"
  "json_odd|json|odd|"
  "json_listing|json|listing|"
  "junit_empty|junit|empty|"
  "junit_mixed|junit|mixed|"
  "junit_mixed_show_output|junit|mixed|--show-output"
  "junit_timed|junit|timed|"
  "junit_odd|junit|odd|--show-output"
  "junit_listing|junit|listing|")

foreach(entry ${machine_cases})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 format)
  list(GET fields 2 sample)
  list(GET fields 3 extra)
  add_golden_case(NAME machine_${name}
    EXE report_sample
    ARGS ${format} ${sample} ${extra}
    GOLDEN machine/${name}.txt)
  if(NOT sample STREQUAL "listing" OR format STREQUAL "json")
    add_test(NAME e2e.machine_consumer_${name}
      COMMAND ${CMAKE_SOURCE_DIR}/e2e/machine_consumer_case.sh
        $<TARGET_FILE:report_sample> ${format}
        ${CMAKE_SOURCE_DIR}/e2e/golden/machine/consumer/${name}.txt
        ${CMAKE_BINARY_DIR}/e2e-actual/machine/consumer/${name}.txt
        ${sample} ${extra})
  endif()
endforeach()

# Schema validation takes the JUnit schema from beside the checkout (or
# SCHEMA); where there is none, this one test says so, as skipped, and the
# JUnit checks go on without it.
add_test(NAME e2e.machine_junit_schema COMMAND ${CMAKE_SOURCE_DIR}/e2e/check_junit.sh --schema)
set_tests_properties(e2e.machine_junit_schema PROPERTIES SKIP_RETURN_CODE 77)

# The checkers must reject what a broken writer would produce.
foreach(bad two_objects.jsonl no_line_break.jsonl declaration_only.xml unescaped_name.xml
            miscounted_failures.xml)
  if(bad MATCHES "\\.jsonl$")
    set(checker check_json_lines.sh)
  else()
    set(checker check_junit.sh)
  endif()
  add_test(NAME e2e.machine_checker_rejects_${bad}
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/${checker} ${CMAKE_SOURCE_DIR}/e2e/machine_bad/${bad})
  set_tests_properties(e2e.machine_checker_rejects_${bad} PROPERTIES WILL_FAIL TRUE)
endforeach()

# A report that cannot be written ends with the error line and status 101.
add_test(NAME e2e.machine_junit_write_error
  COMMAND sh -c "\"$1\" junit mixed >/dev/full" sh $<TARGET_FILE:report_sample>)
set_tests_properties(e2e.machine_junit_write_error PROPERTIES
  PASS_REGULAR_EXPRESSION "^error: io error when listing tests: Os { code: 28, kind: [A-Za-z]+, message: \"No space left on device\" }\n$")
