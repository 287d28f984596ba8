# End-to-end cases of a run cut short while a test hangs: timeout(1) sends
# SIGINT, SIGTERM or SIGHUP to hang_table in each isolation mode, with one
# worker and with several, and every format's report and the XML_OUTPUT_FILE
# document must name the hung test as failed (e2e/cut_short_case.sh).
if(CMAKE_CROSSCOMPILING)
  return()
endif()

foreach(signal INT TERM HUP)
  foreach(mode thread process)
    foreach(workers 1 3)
      add_test(NAME e2e.cut_short_sig${signal}_${mode}_${workers}_workers
        COMMAND ${CMAKE_SOURCE_DIR}/e2e/cut_short_case.sh $<TARGET_FILE:hang_table>
                ${signal} ${mode} ${workers})
    endforeach()
  endforeach()
endforeach()
# What xunit-viewer shows of the cut-short run's XML_OUTPUT_FILE document,
# through headless Chromium; skipped without either.
add_test(NAME e2e.xunit_viewer_cut_short
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/xunit_viewer_case.sh $<TARGET_FILE:hang_table>)
set_tests_properties(e2e.xunit_viewer_cut_short PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
