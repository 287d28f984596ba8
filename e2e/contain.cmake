# End-to-end cases of what a product may do to escape its run: mount a
# directory from outside into its home (e2e/mount_case.sh, root and mount
# namespaces, else skipped), and leave the suite hardly a descriptor
# (e2e/fd_limit_case.sh). The output lost for want of memory is a primer
# case (e2e/primer.cmake).
if(CMAKE_CROSSCOMPILING)
  return()
endif()

add_test(NAME e2e.contain_bind_mount_in_home
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/mount_case.sh $<TARGET_FILE:primer_first_run>
          $<TARGET_FILE:fake_qor>)
set_tests_properties(e2e.contain_bind_mount_in_home PROPERTIES SKIP_RETURN_CODE 77)
# Not under the sanitizers, whose runtime needs descriptors of its own to
# load.
if(NOT PRIMER_SANITIZE)
  add_test(NAME e2e.contain_no_descriptor_left
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/fd_limit_case.sh $<TARGET_FILE:primer_first_run>
            $<TARGET_FILE:qor>)
endif()
