# Figures of the test runner itself: overhead per test against a bare thread
# loop, parallel wall time against the ideal, memory for a test that prints a
# lot. A plain program that prints its figures; never run as a timed ctest.
add_executable(runner_bench ${CMAKE_CURRENT_LIST_DIR}/runner_bench.cc)
target_link_libraries(runner_bench PRIVATE runner)
