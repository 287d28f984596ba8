# End-to-end cases of the native authoring API (runner/suite.h,
# runner/expect.h) and of the same table on the GoogleTest front end: an INI
# parser's tests (fixtures/ini), passing, and failing on purpose with
# INI_PARSER_BREAK=trim, which shows every failed check, the values and a
# line diff. The JUnit report files each test under its suite. The notices
# name source paths with the platform's separator, so the failing cases run
# in native builds only.
add_golden_case(NAME ini_native_passes EXE ini_native ARGS --test-threads 1
  GOLDEN native/ini_native_passes.txt)
add_golden_case(NAME ini_native_junit EXE ini_native
  ARGS -X unstable --format junit --test-threads 1 ini::reads_value/plain ini::keeps
  ENV TEST_RUNNER_UNSTABLE=1 GOLDEN native/ini_native_junit.txt)
if(NOT CMAKE_CROSSCOMPILING)
  add_golden_case(NAME ini_native_broken EXE ini_native ARGS --test-threads 1
    ENV INI_PARSER_BREAK=trim GOLDEN native/ini_native_broken.txt)
  add_golden_case(NAME ini_native_broken_processes EXE ini_native ARGS --test-threads 1
    ENV INI_PARSER_BREAK=trim TEST_RUNNER_ISOLATION=process GOLDEN native/ini_native_broken.txt
    ACTUAL native/ini_native_broken_processes.txt)
  add_golden_case(NAME ini_gtest_broken EXE ini_gtest ARGS --test-threads 1
    ENV INI_PARSER_BREAK=trim GOLDEN native/ini_gtest_broken.txt)
endif()
