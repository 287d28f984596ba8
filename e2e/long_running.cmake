# End-to-end cases of a test outliving the long-running limit (a minute), in
# the human and the JSON report. They take a minute each, so they run in the
# optimised native build only.
if(CMAKE_CROSSCOMPILING OR PRIMER_SANITIZE)
  return()
endif()

foreach(format pretty json)
  add_golden_case(NAME long_running_${format} EXE long_running
                  ARGS --test-threads 2 -X unstable --format ${format}
                  ENV TEST_RUNNER_UNSTABLE=1
                  REPLACE "\"exec_time\": [0-9.e+-]+" "\"exec_time\": <T>"
                  GOLDEN long_running/${format}.txt)
endforeach()
