# End-to-end cases of runs that end early: fail fast with several workers,
# and SIGINT, SIGTERM, SIGHUP and the other signals that end a process by
# default mid-test, sent to the runner alone and to
# its process group, on the suite against a fake product that hangs and on a
# table whose test sleeps. Each case checks that nothing is left behind: no
# product still running, no home in TMPDIR, a complete report, and an end by
# the same signal (e2e/interrupt_case.sh, e2e/fail_fast_stops_case.sh); a
# second interrupt cutting a stalled clean-up short, and an interrupted
# coloured report leaving no colour set.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

set(interrupt_fake_env "BUILD_BIN_EXE_qor=$<TARGET_FILE:fake_qor>")

foreach(workers 2 7)
  add_test(NAME e2e.fail_fast_stops_${workers}_workers
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/fail_fast_stops_case.sh $<TARGET_FILE:primer_first_run> ${workers})
  set_tests_properties(e2e.fail_fast_stops_${workers}_workers PROPERTIES
    ENVIRONMENT "${interrupt_fake_env}")
endforeach()

foreach(signal INT TERM HUP)
  foreach(target runner group both)
    foreach(format pretty junit)
      set(name e2e.interrupt_primer_${format}_sig${signal}_to_${target})
      add_test(NAME ${name}
        COMMAND ${CMAKE_SOURCE_DIR}/e2e/interrupt_case.sh $<TARGET_FILE:primer_first_run>
                primer ${format} ${signal} ${target})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${interrupt_fake_env}")
    endforeach()
  endforeach()
endforeach()
# JSON lines on the suite, and every format on a table whose test sleeps.
foreach(signal INT TERM)
  add_test(NAME e2e.interrupt_primer_json_sig${signal}_to_group
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/interrupt_case.sh $<TARGET_FILE:primer_first_run>
            primer json ${signal} group)
  set_tests_properties(e2e.interrupt_primer_json_sig${signal}_to_group PROPERTIES
    ENVIRONMENT "${interrupt_fake_env}")
  foreach(format pretty json junit)
    add_test(NAME e2e.interrupt_table_${format}_sig${signal}
      COMMAND ${CMAKE_SOURCE_DIR}/e2e/interrupt_case.sh $<TARGET_FILE:long_running>
              table ${format} ${signal} runner)
  endforeach()
endforeach()
# Every other signal that ends a process by default is an interrupt too:
# each to the runner alone and to its group, on threads and in processes of
# their own, the formats taken in turn.
set(format_turn pretty json junit)
set(turn 0)
foreach(signal QUIT USR1 USR2 ALRM XCPU XFSZ VTALRM PROF PWR RTMIN)
  math(EXPR at "${turn} % 3")
  list(GET format_turn ${at} format)
  math(EXPR turn "${turn} + 1")
  foreach(target runner group)
    foreach(isolation thread process)
      set(name e2e.interrupt_primer_${format}_sig${signal}_to_${target}_${isolation})
      add_test(NAME ${name}
        COMMAND ${CMAKE_SOURCE_DIR}/e2e/interrupt_case.sh $<TARGET_FILE:primer_first_run>
                primer ${format} ${signal} ${target} ${isolation})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${interrupt_fake_env}")
    endforeach()
  endforeach()
endforeach()
# Such a signal ignored when the runner starts stays ignored: the run ends
# as it would have.
foreach(signal USR1 QUIT)
  add_test(NAME e2e.ignored_sig${signal}_stays_ignored
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/ignored_signal_case.sh $<TARGET_FILE:primer_first_run> ${signal})
  set_tests_properties(e2e.ignored_sig${signal}_stays_ignored PROPERTIES
    ENVIRONMENT "${interrupt_fake_env}")
endforeach()
# A second interrupt well after the first ends the run at once, by the
# second signal, while the first one's clean-up stalls.
foreach(pair TERM:INT INT:INT HUP:TERM)
  string(REPLACE ":" ";" signals ${pair})
  list(GET signals 0 first)
  list(GET signals 1 second)
  add_test(NAME e2e.second_interrupt_sig${first}_then_sig${second}
    COMMAND ${CMAKE_SOURCE_DIR}/e2e/second_interrupt_case.sh $<TARGET_FILE:long_running>
            ${first} ${second})
endforeach()
# An interrupted pretty run with colours on leaves no colour set.
foreach(signal INT TERM)
  foreach(target runner group)
    set(name e2e.interrupt_colour_sig${signal}_to_${target})
    add_test(NAME ${name}
      COMMAND ${CMAKE_SOURCE_DIR}/e2e/interrupt_colour_case.sh $<TARGET_FILE:primer_first_run>
              ${signal} ${target})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${interrupt_fake_env}")
  endforeach()
endforeach()
