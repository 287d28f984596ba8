# Benchmarks of the suite against the reference qor (figures printed, no
# pass/fail): run `cmake --build build --target primer_bench` and then
# `build/primer_bench all` (or one of: suite, hook, capture).
# The memory figure runs scenarios in-process, so they are linked in.
add_executable(primer_bench ${CMAKE_CURRENT_LIST_DIR}/primer_bench.cc
  $<TARGET_OBJECTS:primer_scenarios>)
target_link_libraries(primer_bench PRIVATE primer_suite)
add_dependencies(primer_bench qor fake_qor)
add_dependencies(primer_bench primer_first_run)
target_compile_definitions(primer_bench PRIVATE
  QOR_PATH="$<TARGET_FILE:qor>" FAKE_QOR_PATH="$<TARGET_FILE:fake_qor>"
  SUITE_PATH="$<TARGET_FILE:primer_first_run>")

# A short soak as a test: 20 runs of the whole suite against the fake qor
# (and of the exit table), each with a random misbehaviour, checked for
# leftovers, stray processes, an exit status that disagrees with the report,
# a report that does not parse, a signal that reached the run but did not
# end it through the interrupt, and changes outside TMPDIR. The seed is printed; bench/soak.sh
# --seed repeats a run. (Not under the sanitizers: their runs are too slow
# for the hang limit.)
if(NOT PRIMER_SANITIZE)
  add_test(NAME bench.soak_short
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/soak.sh --runs 20
      --suite $<TARGET_FILE:primer_first_run> --fake $<TARGET_FILE:fake_qor>
      --exit-table $<TARGET_FILE:exit_table>
      --work ${CMAKE_BINARY_DIR}/soak)
  set_tests_properties(bench.soak_short PROPERTIES TIMEOUT 900)
endif()
