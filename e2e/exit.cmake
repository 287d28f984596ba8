# End-to-end cases of a test that ends the process normally after another
# test failed (fixtures/exit_table): exit(0), exit(3), quick_exit(0) and
# exit(0) on a thread the test started, in every format with
# XML_OUTPUT_FILE set, on threads, and exit(0) in processes of their own
# (e2e/exit_case.sh says what is checked).
if(CMAKE_CROSSCOMPILING)
  return()
endif()

foreach(how exit:0 exit:3 quick_exit:0 thread:0)
  string(REPLACE ":" "_" how_name ${how})
  foreach(format pretty terse json junit)
    add_test(NAME e2e.exit_${how_name}_${format}
      COMMAND ${CMAKE_SOURCE_DIR}/e2e/exit_case.sh $<TARGET_FILE:exit_table> ${how} ${format})
  endforeach()
endforeach()
foreach(format pretty junit)
  add_test(NAME e2e.exit_exit_0_${format}_process
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/exit_case.sh $<TARGET_FILE:exit_table> exit:0 ${format}
            process)
endforeach()
