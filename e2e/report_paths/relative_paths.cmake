# Runs the report_paths table (cmake -P, for builds whose executables need an
# emulator) in a fresh folder TMP with relative report paths while its test
# moves the process to TMP/elsewhere, and checks that every report was
# written where the paths named it as the run started, and nothing was left
# beside them.
#   -DEXE=table -DEMULATOR=launcher|args (may be empty) -DTMP=folder
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${TMP})
file(MAKE_DIRECTORY ${TMP}/elsewhere)
set(ENV{XML_OUTPUT_FILE} out.xml)
set(ENV{TEST_TOTAL_SHARDS} 1)
set(ENV{TEST_SHARD_INDEX} 0)
set(ENV{TEST_SHARD_STATUS_FILE} status)
set(ENV{REPORT_PATHS_MOVE_TO} elsewhere)
execute_process(COMMAND ${emulator} ${EXE} --test-threads 1 --logfile log.txt
  WORKING_DIRECTORY ${TMP} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
  TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "status ${status}\n${out}\n${err}")
endif()
file(GLOB left RELATIVE ${TMP} ${TMP}/* ${TMP}/elsewhere/*)
list(SORT left)
if(NOT left STREQUAL "elsewhere;log.txt;out.xml;status")
  message(FATAL_ERROR "the reports are not where their paths named them: ${left}")
endif()
file(READ ${TMP}/out.xml xml)
if(NOT xml MATCHES "name=\"changes_directory\".*name=\"passes\".*</testsuites>")
  message(FATAL_ERROR "out.xml is not the run's whole document: ${xml}")
endif()
file(REMOVE_RECURSE ${TMP})
