# The primer suite and the demo table as sharded sh_tests under Bazel's test
# runner (bazel/), run offline; the case checks that the shards ran every
# selected test once. Bazel is slow to start, so the case runs in the
# optimised native build only.
find_program(BAZEL bazel)
if(NOT BAZEL OR CMAKE_CROSSCOMPILING OR PRIMER_SANITIZE)
  return()
endif()

add_test(NAME e2e.bazel_sharded
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/bazel_sharded.sh ${BAZEL} ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/bazel $<TARGET_FILE_DIR:primer_first_run> $<TARGET_FILE:qor>)
set_tests_properties(e2e.bazel_sharded PROPERTIES TIMEOUT 900)
