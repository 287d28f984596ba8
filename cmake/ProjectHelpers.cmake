# Small helpers shared by the areas' CMakeLists.txt files.

# add_unit_tests(NAME name SOURCES a_test.cc ... LIBS lib ... [TEST_FILTER f]
#                [LABELS label...])
# One GoogleTest executable whose tests ctest discovers by name. TEST_FILTER
# (a --gtest_filter expression) limits which tests are registered; LABELS are
# ctest labels of every one of them (`threads`: the tsan stage runs them).
function(add_unit_tests)
  cmake_parse_arguments(ARG "" "NAME;TEST_FILTER" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT BUILD_TESTING OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  set(filter "")
  if(ARG_TEST_FILTER)
    set(filter TEST_FILTER "${ARG_TEST_FILTER}")
  endif()
  set(labels "")
  if(ARG_LABELS)
    set(labels PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  # Listing the tests can take a while on a loaded machine or under an
  # emulator (Wine's first start): more than the default 5 seconds.
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter} ${labels})
endfunction()

# glob_sources(VAR dir...): the .cc files of the folders, tests left out.
function(glob_sources var)
  set(found "")
  foreach(dir ${ARGN})
    file(GLOB cc CONFIGURE_DEPENDS ${dir}/*.cc)
    list(FILTER cc EXCLUDE REGEX "_test\\.cc$")
    list(APPEND found ${cc})
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# glob_tests(VAR dir...): the *_test.cc files of the folders.
function(glob_tests var)
  set(found "")
  foreach(dir ${ARGN})
    file(GLOB cc CONFIGURE_DEPENDS ${dir}/*_test.cc)
    list(APPEND found ${cc})
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# link_statically(target): a fully static executable on Linux. It skips the
# dynamic loader's work at every start, about a millisecond on a small machine,
# which counts for programs started again and again. The sanitizers need
# dynamic linking; the Windows build is static already.
function(link_statically target)
  if(NOT WIN32 AND NOT PRIMER_SANITIZE)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()
