# End-to-end cases of process mode in the Windows build, under Wine.
if(NOT CMAKE_CROSSCOMPILING OR NOT WIN32)
  return()
endif()
# Names no macro could give run in processes of their own as on threads,
# shown escaped, and a test that starts its own executable finds it working
# (the host's goldens); each test's process has its own temporary directory
# (f_temp_dir checks it). The runner's internal variables set from outside
# stop every start with status 101 and a message, never a quiet exit.
foreach(isolation thread process)
  add_golden_case(NAME windows_isolation_odd_names_pretty_${isolation} EXE odd_names
    ARGS --test-threads 1 --format pretty --show-output
    ENV TEST_RUNNER_ISOLATION=${isolation}
    REPLACE "fixtures.odd_names.main\\.cc" "fixtures/odd_names/main.cc"
    GOLDEN isolation/odd_names_pretty.txt
    ACTUAL windows/odd_names_pretty_${isolation}.txt)
endforeach()
add_golden_case(NAME windows_isolation_fork_server_from_outside EXE odd_names ARGS --list
  ENV TEST_RUNNER_FORK_SERVER=3:x GOLDEN windows/fork_server_from_outside.txt)
add_golden_case(NAME windows_isolation_channel_from_outside EXE odd_names ARGS --list
  ENV TEST_RUNNER_CHILD_CHANNEL=3:x GOLDEN windows/channel_from_outside.txt)
