# What rendering the crash endings ahead costs a run: the events of 10,000
# trivial tests through each format's writer alone and behind the crash
# recorder. A plain program that prints its figures; never a timed ctest.
add_executable(crash_ending_bench ${CMAKE_CURRENT_LIST_DIR}/crash_ending_bench.cc)
target_link_libraries(crash_ending_bench PRIVATE runner)
