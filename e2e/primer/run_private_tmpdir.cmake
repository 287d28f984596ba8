# Runs primer_first_run with a private, empty TMPDIR and reports afterwards
# whether every temporary home is gone again (run with cmake -P).
#
#   -DEXE=path          the suite executable
#   -DTMP=dir           the private temporary directory (recreated empty)
#   -DARGS=a|b         its arguments, separated by "|"
#   -DOUTSIDE=dir       optional: a directory outside TMPDIR that must survive
#                       byte for byte (a fake product links to it): keep.txt
#                       and d0..d9 holding f0..f29, the layout that the fake's
#                       swap-race mode leaves in the home
#   -DCOPY_ALONE=1      optional: run a copy of EXE from an otherwise empty
#                       folder, so that no qor stands beside it
#   -DLIMIT_AS=bytes    optional: run it under prlimit with this much address
#                       space (the qor it starts inherits the limit)
#   -DUNPRIVILEGED=1    optional: when run as root, run it as user nobody,
#                       for whom permissions are checked; the suite, the
#                       product named by BUILD_BIN_EXE_qor and TMPDIR then
#                       live in a folder under /tmp that nobody can reach
#   -DRELATIVE=prod|decoy optional: run it from a folder holding a copy of
#                       `prod` named qor, with BUILD_BIN_EXE_qor=qor, and a
#                       copy of `decoy` named qor first on PATH
#   -DPROCESSES=now|wait optional: also report whether any process started
#                       by the run is still alive (one whose environment
#                       holds this TMPDIR): right after the run, or once such
#                       processes have had 10 seconds to end by themselves
#
# The suite's own output goes straight through; its exit status and the
# state of TMPDIR follow on standard output as two lines of their own.
string(REPLACE "|" ";" args "${ARGS}")
file(REMOVE_RECURSE "${TMP}")
file(MAKE_DIRECTORY "${TMP}")
set(exe "${EXE}")
if(COPY_ALONE)
  set(alone "${TMP}-alone")
  file(REMOVE_RECURSE "${alone}")
  file(MAKE_DIRECTORY "${alone}")
  file(COPY "${EXE}" DESTINATION "${alone}")
  get_filename_component(name "${EXE}" NAME)
  set(exe "${alone}/${name}")
endif()
set(outside_files)
if(OUTSIDE)
  file(REMOVE_RECURSE "${OUTSIDE}")
  file(WRITE "${OUTSIDE}/keep.txt" "keep")
  list(APPEND outside_files keep.txt)
  foreach(d RANGE 9)
    foreach(f RANGE 29)
      file(WRITE "${OUTSIDE}/d${d}/f${f}" "outside d${d}/f${f}\n")
      list(APPEND outside_files d${d}/f${f})
    endforeach()
  endforeach()
endif()

if(RELATIVE)
  string(REPLACE "|" ";" relative "${RELATIVE}")
  list(GET relative 0 product)
  list(GET relative 1 decoy)
  set(cwd "${TMP}-cwd")
  set(decoy_dir "${TMP}-path")
  file(REMOVE_RECURSE "${cwd}" "${decoy_dir}")
  file(MAKE_DIRECTORY "${cwd}" "${decoy_dir}")
  file(COPY_FILE "${product}" "${cwd}/qor")
  file(COPY_FILE "${decoy}" "${decoy_dir}/qor")
  set(ENV{BUILD_BIN_EXE_qor} qor)
  set(ENV{PATH} "${decoy_dir}:$ENV{PATH}")
endif()

set(launcher)
if(LIMIT_AS)
  set(launcher prlimit --as=${LIMIT_AS} --)
endif()
set(unprivileged)
if(UNPRIVILEGED)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    # The build folder may sit where nobody cannot reach (under /root, say).
    execute_process(COMMAND mktemp -d /tmp/primer-e2e-XXXXXX OUTPUT_VARIABLE unprivileged
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(CHMOD "${unprivileged}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(COPY_FILE "${exe}" "${unprivileged}/primer_first_run")
    file(COPY_FILE "$ENV{BUILD_BIN_EXE_qor}" "${unprivileged}/qor")
    set(exe "${unprivileged}/primer_first_run")
    set(ENV{BUILD_BIN_EXE_qor} "${unprivileged}/qor")
    set(TMP "${unprivileged}/tmp")
    file(MAKE_DIRECTORY "${TMP}")
    execute_process(COMMAND chown 65534:65534 "${TMP}")
    set(launcher setpriv --reuid=65534 --regid=65534 --clear-groups --)
  endif()
endif()

set(ENV{TMPDIR} "${TMP}")
execute_process(COMMAND ${launcher} "${exe}" ${args} RESULT_VARIABLE status WORKING_DIRECTORY "${cwd}")
unset(ENV{TMPDIR})

if(PROCESSES)
  # The processes started with this TMPDIR: the suite's children inherit it,
  # and nothing else on the machine has it. (Our own environment no longer
  # does, so the shell that looks is not one of them.)
  set(look "grep -lxzsF \"TMPDIR=$1\" /proc/[0-9]*/environ | wc -l")
  set(tries 1)
  if(PROCESSES STREQUAL "wait")
    set(tries 100)
  endif()
  foreach(try RANGE 1 ${tries})
    execute_process(COMMAND sh -c "${look}" sh "${TMP}" OUTPUT_VARIABLE alive
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(alive EQUAL 0)
      break()
    endif()
    execute_process(COMMAND sleep 0.1)
  endforeach()
  if(alive EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "product processes: none left")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "product processes: ${alive} left")
  endif()
endif()

file(GLOB left LIST_DIRECTORIES true RELATIVE "${TMP}" "${TMP}/*" "${TMP}/.*")
if(left)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "temporary directory: left behind: ${left}")
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "temporary directory: empty")
endif()
if(OUTSIDE)
  set(damaged 0)
  foreach(name IN LISTS outside_files)
    if(name STREQUAL "keep.txt")
      set(expected "keep")
    else()
      set(expected "outside ${name}\n")
    endif()
    set(content "")
    if(EXISTS "${OUTSIDE}/${name}")
      file(READ "${OUTSIDE}/${name}" content)
    endif()
    if(NOT content STREQUAL expected)
      math(EXPR damaged "${damaged} + 1")
    endif()
  endforeach()
  list(LENGTH outside_files total)
  if(damaged EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "outside directory: intact")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo
                    "outside directory: DAMAGED (${damaged} of ${total} files changed or gone)")
  endif()
  file(REMOVE_RECURSE "${OUTSIDE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "exit status: ${status}")
file(REMOVE_RECURSE "${TMP}")
if(alone)
  file(REMOVE_RECURSE "${alone}")
endif()
if(RELATIVE)
  file(REMOVE_RECURSE "${cwd}" "${decoy_dir}")
endif()
if(unprivileged)
  file(REMOVE_RECURSE "${unprivileged}")
endif()
