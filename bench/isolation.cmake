# What a process per test costs (TEST_RUNNER_ISOLATION=process): 1,000
# trivial tests in process mode against thread mode and against 1,000 bare
# spawn-and-wait cycles of a trivial static program. Run
# `build/isolation_bench`; it prints both ratios and judges nothing.
add_executable(isolation_bench ${CMAKE_CURRENT_LIST_DIR}/isolation_bench.cc)
target_link_libraries(isolation_bench PRIVATE runner)
link_statically(isolation_bench)
add_executable(isolation_bench_trivial ${CMAKE_CURRENT_LIST_DIR}/isolation_trivial.cc)
link_statically(isolation_bench_trivial)
add_dependencies(isolation_bench isolation_bench_trivial)
target_compile_definitions(isolation_bench PRIVATE
  TRIVIAL_PATH="$<TARGET_FILE:isolation_bench_trivial>")
