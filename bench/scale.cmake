# How the runner's steps grow with the size of the test table: listing,
# filtering, shuffling and running generated tables of 1,000 to 100,000
# trivial tests. A plain program that prints its figures; never a timed ctest.
add_executable(scale_bench ${CMAKE_CURRENT_LIST_DIR}/scale_bench.cc)
target_link_libraries(scale_bench PRIVATE runner)
