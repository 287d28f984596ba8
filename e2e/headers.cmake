# Every header a user can include stops a C++17 compilation at its guard, at
# once (e2e/cxx17_guard.sh). The build machine's compiler reads the headers,
# so not in the Windows cross build.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME e2e.headers_stop_below_cxx20
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cxx17_guard.sh ${PROJECT_SOURCE_DIR} platform runner)
  set_tests_properties(e2e.headers_stop_below_cxx20 PROPERTIES ENVIRONMENT "CXX=${CMAKE_CXX_COMPILER}")
endif()
