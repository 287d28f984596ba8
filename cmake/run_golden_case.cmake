# Driver of add_golden_case() (see GoldenCase.cmake); run with cmake -P.
string(ASCII 31 sep)
string(REPLACE "${sep}" ";" args "${ARGS}")
string(REPLACE "${sep}" ";" replace "${REPLACE}")
string(REPLACE "${sep}" ";" emulator "${EMULATOR}")

set(input_opt)
if(STDIN)
  set(input_opt INPUT_FILE ${STDIN})
endif()
execute_process(COMMAND ${emulator} ${EXE} ${args}
  ${input_opt}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)

# Values that change from run to run.
set(defaults
  "finished in [0-9]+\\.[0-9][0-9]s" "finished in <T>s"
  "thread '([^']*)' \\([0-9]+\\) panicked" "thread '\\1' (<TID>) panicked"
  "\"exec_time\": [0-9.]+" "\"exec_time\": <T>")
list(APPEND defaults ${replace})
list(LENGTH defaults n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET defaults ${i} re)
  list(GET defaults ${j} rep)
  string(REGEX REPLACE "${re}" "${rep}" out "${out}")
  string(REGEX REPLACE "${re}" "${rep}" err "${err}")
endforeach()

set(actual "status: ${status}\n--- stdout\n${out}--- stderr\n${err}")
get_filename_component(actual_dir "${ACTUAL}" DIRECTORY)
file(MAKE_DIRECTORY "${actual_dir}")
file(WRITE "${ACTUAL}" "${actual}")

if(DEFINED ENV{UPDATE_GOLDEN} AND "$ENV{UPDATE_GOLDEN}" STREQUAL "1")
  get_filename_component(golden_dir "${GOLDEN}" DIRECTORY)
  file(MAKE_DIRECTORY "${golden_dir}")
  file(WRITE "${GOLDEN}" "${actual}")
  message(STATUS "updated ${GOLDEN}")
  return()
endif()

if(NOT EXISTS "${GOLDEN}")
  message(FATAL_ERROR "no golden file ${GOLDEN}; actual output is in ${ACTUAL}")
endif()
file(READ "${GOLDEN}" expected)
if(NOT expected STREQUAL actual)
  execute_process(COMMAND diff -u "${GOLDEN}" "${ACTUAL}" OUTPUT_VARIABLE diff)
  message(FATAL_ERROR "output differs from ${GOLDEN}:\n${diff}")
endif()
