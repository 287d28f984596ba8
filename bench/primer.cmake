# Benchmarks of the suite against the reference qor (figures printed, no
# pass/fail): run `cmake --build build --target primer_bench` and then
# `build/primer_bench all` (or one of: suite, hook, capture).
# The memory figure runs scenarios in-process, so they are linked in.
add_executable(primer_bench ${CMAKE_CURRENT_LIST_DIR}/primer_bench.cc
  $<TARGET_OBJECTS:primer_scenarios>)
target_link_libraries(primer_bench PRIVATE primer_suite)
add_dependencies(primer_bench qor fake_qor)
set(primer_bench_suite "")
if(TARGET primer_first_run)
  add_dependencies(primer_bench primer_first_run)
  set(primer_bench_suite "$<TARGET_FILE:primer_first_run>")
endif()
target_compile_definitions(primer_bench PRIVATE
  QOR_PATH="$<TARGET_FILE:qor>" FAKE_QOR_PATH="$<TARGET_FILE:fake_qor>"
  SUITE_PATH="${primer_bench_suite}")

