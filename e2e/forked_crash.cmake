# End-to-end cases of tests that fork a child of their own which crashes
# before it execs (fixtures/forked_crash): on threads the child is a copy of
# the runner's process, crash handler and report descriptors included, and
# its crash must leave the run's report alone. In both isolation modes the
# report equals the one of a run whose children exit instead, and a golden
# file (e2e/forked_crash_case.sh).
if(CMAKE_CROSSCOMPILING)
  return()  # Windows has no fork
endif()

foreach(isolation thread process)
  foreach(format pretty json)
    add_test(NAME e2e.forked_crash_${isolation}_${format}
      COMMAND ${CMAKE_SOURCE_DIR}/e2e/forked_crash_case.sh $<TARGET_FILE:forked_crash>
              ${isolation} ${format} ${CMAKE_SOURCE_DIR}/e2e/golden/forked_crash/${format}.txt
              ${CMAKE_BINARY_DIR}/e2e-actual/forked_crash/${isolation}_${format}.txt)
  endforeach()
endforeach()
