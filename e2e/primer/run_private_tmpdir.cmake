# Runs primer_first_run with a private, empty TMPDIR and reports afterwards
# whether every temporary home is gone again (run with cmake -P).
#
#   -DEXE=path          the suite executable
#   -DTMP=dir           the private temporary directory (recreated empty)
#   -DARGS=a|b         its arguments, separated by "|"
#   -DOUTSIDE=dir       optional: a directory outside TMPDIR with a file in it
#                       that must survive (a fake product links to it)
#   -DCOPY_ALONE=1      optional: run a copy of EXE from an otherwise empty
#                       folder, so that no qor stands beside it
#   -DLIMIT_AS=bytes    optional: run it under prlimit with this much address
#                       space (the qor it starts inherits the limit)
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
if(OUTSIDE)
  file(REMOVE_RECURSE "${OUTSIDE}")
  file(WRITE "${OUTSIDE}/keep.txt" "keep")
endif()

set(launcher)
if(LIMIT_AS)
  set(launcher prlimit --as=${LIMIT_AS} --)
endif()

set(ENV{TMPDIR} "${TMP}")
execute_process(COMMAND ${launcher} "${exe}" ${args} RESULT_VARIABLE status)

file(GLOB left LIST_DIRECTORIES true RELATIVE "${TMP}" "${TMP}/*" "${TMP}/.*")
if(left)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "temporary directory: left behind: ${left}")
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "temporary directory: empty")
endif()
if(OUTSIDE)
  if(EXISTS "${OUTSIDE}/keep.txt")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "outside directory: intact")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "outside directory: DAMAGED")
  endif()
  file(REMOVE_RECURSE "${OUTSIDE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "exit status: ${status}")
file(REMOVE_RECURSE "${TMP}")
if(alone)
  file(REMOVE_RECURSE "${alone}")
endif()
