# End-to-end cases of primer_first_run: against the reference qor (all pass)
# and against the fake qor in chosen misbehaviours, one worker so that the
# report's order is fixed. Each case runs with a private TMPDIR and reports
# whether the temporary homes are gone afterwards (e2e/primer/).
if(CMAKE_CROSSCOMPILING)
  return()
endif()

set(primer_e2e_tmp ${CMAKE_BINARY_DIR}/e2e-tmp)

# primer_case(NAME [ARGS ...] [ENV ...] [REPLACE ...] [OUTSIDE dir] [COPY_ALONE]
#             [LIMIT_AS bytes] [RELATIVE product decoy] [UNPRIVILEGED]
#             [PROCESSES now|wait] [GOLDEN file] [ISOLATION thread|process])
function(primer_case name)
  cmake_parse_arguments(ARG "COPY_ALONE;UNPRIVILEGED" "OUTSIDE;LIMIT_AS;PROCESSES;GOLDEN;ISOLATION"
                        "ARGS;ENV;REPLACE;RELATIVE" ${ARGN})
  # Kept, so that a case can be run again in another mode.
  set_property(GLOBAL PROPERTY primer_case_args_${name} "${ARGN}")
  if(NOT ARG_GOLDEN)
    set(ARG_GOLDEN ${name})
  endif()
  if(ARG_ISOLATION)
    list(APPEND ARG_ENV TEST_RUNNER_ISOLATION=${ARG_ISOLATION})
  endif()
  string(REPLACE ";" "|" args "${ARG_ARGS}")
  string(REPLACE ";" "|" relative "${ARG_RELATIVE}")
  add_golden_case(NAME primer_${name} EXE ${CMAKE_COMMAND}
    ARGS "-DEXE=$<TARGET_FILE:primer_first_run>" "-DTMP=${primer_e2e_tmp}/${name}" "-DARGS=${args}"
         "-DOUTSIDE=${ARG_OUTSIDE}" "-DCOPY_ALONE=${ARG_COPY_ALONE}" "-DLIMIT_AS=${ARG_LIMIT_AS}"
         "-DRELATIVE=${relative}" "-DUNPRIVILEGED=${ARG_UNPRIVILEGED}"
         "-DPROCESSES=${ARG_PROCESSES}"
         -P ${CMAKE_CURRENT_LIST_DIR}/primer/run_private_tmpdir.cmake
    ENV ${ARG_ENV}
    REPLACE ${ARG_REPLACE}
    GOLDEN primer/${ARG_GOLDEN}.txt
    ACTUAL primer/${name}.txt)
endfunction()

set(qor_env "BUILD_BIN_EXE_qor=$<TARGET_FILE:qor>")
set(fake_env "BUILD_BIN_EXE_qor=$<TARGET_FILE:fake_qor>")

# The reference product passes everything, whatever the worker count.
# With several workers the order of the result lines varies: only the
# summary and the count of "ok" lines are compared.
primer_case(reference_all_pass ENV ${qor_env} REPLACE "test [a-z_]+ \\.\\.\\. ok" "test <name> ... ok")
primer_case(reference_one_worker ARGS --test-threads 1 ENV ${qor_env})
primer_case(reference_filter ARGS --test-threads 1 first_install ENV ${qor_env})
# Without the variable the suite finds the qor beside itself.
primer_case(reference_beside_the_suite ARGS --test-threads 1 ENV -BUILD_BIN_EXE_qor)

# The fake product, one misbehaviour per case.
primer_case(fake_well_behaved ARGS --test-threads 1 ENV ${fake_env} FAKE_QOR_MODE=)
primer_case(fake_exit_non_zero ARGS --test-threads 1 ENV ${fake_env} FAKE_QOR_MODE=exit:3)
primer_case(fake_killed ARGS --test-threads 1 ENV ${fake_env} FAKE_QOR_MODE=sigkill)
primer_case(fake_plain_primer ARGS --test-threads 1 ENV ${fake_env} FAKE_QOR_MODE=plain)
primer_case(fake_other_event ARGS --test-threads 1 ENV ${fake_env} FAKE_QOR_MODE=event:PostToolUse)
primer_case(fake_wrapped ARGS --test-threads 1 ENV ${fake_env} FAKE_QOR_MODE=wrap-message)
primer_case(fake_banner_highest ARGS --test-threads 1 ENV ${fake_env} FAKE_QOR_MODE=banner-highest)
primer_case(fake_typographic_quotes ARGS --test-threads 1 ENV ${fake_env} FAKE_QOR_MODE=typographic-quotes)
primer_case(fake_emit_always ARGS --test-threads 1 ENV ${fake_env} FAKE_QOR_MODE=emit-always)
primer_case(fake_rewrite_sentinel ARGS --test-threads 1 ENV ${fake_env} FAKE_QOR_MODE=rewrite-sentinel)
primer_case(fake_sentinel_in_qorery ARGS --test-threads 1 ENV ${fake_env} FAKE_QOR_MODE=sentinel-in-qorery)
primer_case(fake_skips_ignored ARGS --test-threads 1
  ENV ${fake_env} FAKE_QOR_MODE=ignore-agent,ignore-echo,sentinel-on-skip)
primer_case(fake_invalid_utf8 ARGS --test-threads 1 --exact first_install_emits_primer_and_writes_sentinel
  ENV ${fake_env} FAKE_QOR_MODE=invalid-utf8,exit:1)
primer_case(fake_deep_line ARGS --test-threads 1 ENV ${fake_env} FAKE_QOR_MODE=deep)
primer_case(fake_symlink_out ARGS --test-threads 1
  ENV ${fake_env} FAKE_QOR_MODE=symlink-out:${primer_e2e_tmp}/symlink_out-outside,exit:1
  OUTSIDE ${primer_e2e_tmp}/symlink_out-outside)
# A product that leaves behind a process of its own session, which keeps
# swapping directories of the home for links to a directory outside while the
# suite removes the home: every scenario passes, each of the seven homes goes,
# and nothing outside is touched.
primer_case(fake_swap_race ARGS --test-threads 1
  ENV ${fake_env} FAKE_QOR_MODE=swap-race:${primer_e2e_tmp}/swap_race-outside
  OUTSIDE ${primer_e2e_tmp}/swap_race-outside)
# Fail fast with several workers ends the process while scenarios still run:
# the one inside the suite lock still removes its home, and those waiting for
# the lock create none. Which scenario fails first varies from run to run.
primer_case(fake_fail_fast_parallel ARGS -X unstable --fail-fast --test-threads 7
  ENV ${fake_env} FAKE_QOR_MODE=exit:3 TEST_RUNNER_UNSTABLE=1
  REPLACE "test [a-z_]+ \\.\\.\\. FAILED" "test <name> ... FAILED"
          "---- [a-z_]+ stdout ----\n.*\n\nfailures:\n    [a-z_]+\n"
          "---- <name> stdout ----\n<notice>\n\nfailures:\n    <name>\n")
# A product that leaves a read-only directory with a read-only file in it,
# and a directory with no permissions at all: the home goes all the same.
# Run as an ordinary user, for whom the permissions hold.
primer_case(fake_read_only_tree ARGS --test-threads 1 --exact first_install_emits_primer_and_writes_sentinel
  ENV ${fake_env} FAKE_QOR_MODE=read-only-tree UNPRIVILEGED)
# More output than the suite can hold: the stream is dropped, the rest is
# read and dropped so that the product still ends, and the scenario fails
# with a notice saying how many bytes were lost, never as though the product
# had printed nothing: a product that prints the primer where it must not,
# behind a flood, fails sentinel_present_no_emit, in both isolation modes.
# (Not under the sanitizers, which reserve far more address space than the
# limit.)
if(NOT PRIMER_SANITIZE)
  primer_case(fake_output_beyond_memory
    ARGS --test-threads 1 --exact first_install_emits_primer_and_writes_sentinel
    ENV ${fake_env} FAKE_QOR_MODE=stdout-bytes:1073741824,exit:1 LIMIT_AS 536870912)
  foreach(isolation thread process)
    primer_case(fake_output_lost_${isolation}
      ARGS --test-threads 1 --exact sentinel_present_no_emit
      ENV ${fake_env} FAKE_QOR_MODE=stdout-bytes:1073741824,emit-always LIMIT_AS 536870912
      PROCESSES now ISOLATION ${isolation} GOLDEN fake_output_lost)
  endforeach()
endif()

# A product that never ends, alone or with children of its own, is killed
# with all of them at the time limit, and its scenario fails with what it
# had printed. One that exits while a process it left behind holds its
# output fails its scenario within the grace, not after the 30 seconds the
# leftover lives; a daemon that lets go of the output is not held against
# it. Nothing the product started outlives the run (the daemon ends by
# itself within a second).
primer_case(fake_hang ARGS --test-threads 1 --exact first_install_emits_primer_and_writes_sentinel
  ENV ${fake_env} FAKE_QOR_MODE=hang PRIMER_HOOK_TIMEOUT=2 PROCESSES now)
primer_case(fake_hang_children ARGS --test-threads 1 --exact sentinel_present_no_emit
  ENV ${fake_env} FAKE_QOR_MODE=hang-children PRIMER_HOOK_TIMEOUT=1.5 PROCESSES now)
primer_case(fake_leftover ARGS --test-threads 1 --exact sentinel_present_no_emit
  ENV ${fake_env} FAKE_QOR_MODE=leftover:30 PROCESSES now)
primer_case(fake_daemon ARGS --test-threads 1
  ENV ${fake_env} FAKE_QOR_MODE=daemon PROCESSES wait)
# A product whose children leave its process group and session (a daemon of
# a session of its own, a grandchild of a double fork), ignoring SIGTERM:
# each scenario passes, and nothing it started is alive right after the run.
primer_case(fake_escape ARGS --test-threads 1
  ENV ${fake_env} FAKE_QOR_MODE=escape PROCESSES now)
# A bad time limit: an error before any test runs.
set(index 0)
foreach(value 0 0.0000 -1 +5 1e3 " 5" 2. .5 1,5 soon 1000001 99999999999999999999 "")
  math(EXPR index "${index} + 1")
  primer_case(timeout_bad_${index} ENV ${qor_env} "PRIMER_HOOK_TIMEOUT=${value}"
    REPLACE "PRIMER_HOOK_TIMEOUT is `[^`]*`" "PRIMER_HOOK_TIMEOUT is `<value>`"
    GOLDEN timeout_bad)
endforeach()

# The product cannot be found or started.
primer_case(product_missing ARGS --test-threads 1 --exact sentinel_present_no_emit
  ENV BUILD_BIN_EXE_qor=/nonexistent/qor)
primer_case(product_not_a_file ARGS --test-threads 1 --exact sentinel_present_no_emit
  ENV BUILD_BIN_EXE_qor=/)
primer_case(product_not_found ARGS --test-threads 1 --exact sentinel_present_no_emit
  ENV -BUILD_BIN_EXE_qor COPY_ALONE)
# A relative product path names a file in the working directory, the one that
# is checked and started, never a program of that name found on PATH (here a
# fake that fails every scenario).
primer_case(product_relative_path ARGS --test-threads 1
  ENV FAKE_QOR_MODE=exit:3 RELATIVE $<TARGET_FILE:qor> $<TARGET_FILE:fake_qor>)

# Each test in a process of its own: the same cases give the same reports,
# byte for byte, as on the worker threads (their goldens), and leave nothing
# behind either.
foreach(case reference_all_pass reference_one_worker fake_exit_non_zero fake_killed
             fake_hang_children fake_leftover fake_daemon fake_escape fake_fail_fast_parallel)
  get_property(args GLOBAL PROPERTY primer_case_args_${case})
  primer_case(process_${case} ${args} ISOLATION process GOLDEN ${case})
endforeach()
# A scenario stuck in a product that started children of its own, past the
# kill limit: its process is asked to end, ends the product with its
# children, removes its home, and the test fails with the kill limit named.
primer_case(process_kill_after_hang_children ARGS --test-threads 1 --exact sentinel_present_no_emit
  ENV ${fake_env} FAKE_QOR_MODE=hang-children PRIMER_HOOK_TIMEOUT=60 TEST_RUNNER_KILL_AFTER=1
  ISOLATION process PROCESSES now)
# The same with a product whose children left its group and session: those
# end too, though no process group holds them.
primer_case(process_kill_after_escape ARGS --test-threads 1 --exact sentinel_present_no_emit
  ENV ${fake_env} FAKE_QOR_MODE=escape,hang PRIMER_HOOK_TIMEOUT=60 TEST_RUNNER_KILL_AFTER=1
  ISOLATION process PROCESSES now GOLDEN process_kill_after_hang_children)
