# What the install adds for the GoogleTest front end:
# - the headers under include/primer-gtest (gtest/, gmock/; C++17, unlike the
#   runner's own under include/primer), the
#   libraries libprimer_gtest.a and libprimer_gtest_main.a, and a GTest
#   package (lib/cmake/GTest), so that find_package(GTest) against the
#   installed prefix gives GTest::gtest, GTest::gtest_main, GTest::gmock
#   and GTest::gmock_main;
# - a drop-in folder, share/primer/googletest, that stands where a project
#   keeps GoogleTest's sources: its CMakeLists.txt builds the same targets
#   from the runner's sources, which it carries.
if(NOT PRIMER_INSTALL)
  return()
endif()
include(CMakePackageConfigHelpers)

set(gtest_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/primer-gtest)
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ DESTINATION ${gtest_include_dir})
install(TARGETS primer_gtest primer_gtest_main EXPORT primer-gtest-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
set(gtest_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/GTest)
install(EXPORT primer-gtest-targets NAMESPACE primer:: DESTINATION ${gtest_cmake_dir})
file(WRITE ${PROJECT_BINARY_DIR}/GTestConfig.cmake [=[
# GoogleTest's package names over the primer runner's front end.
include(CMakeFindDependencyMacro)
find_dependency(primer CONFIG PATHS ${CMAKE_CURRENT_LIST_DIR}/../primer NO_DEFAULT_PATH)
if(NOT TARGET primer::gtest)
  include(${CMAKE_CURRENT_LIST_DIR}/primer-gtest-targets.cmake)
endif()
foreach(name gtest gtest_main)
  if(NOT TARGET GTest::${name})
    add_library(GTest::${name} INTERFACE IMPORTED)
    set_target_properties(GTest::${name} PROPERTIES INTERFACE_LINK_LIBRARIES primer::${name})
  endif()
endforeach()
if(NOT TARGET GTest::gmock)
  add_library(GTest::gmock INTERFACE IMPORTED)
  set_target_properties(GTest::gmock PROPERTIES INTERFACE_LINK_LIBRARIES primer::gtest)
  add_library(GTest::gmock_main INTERFACE IMPORTED)
  set_target_properties(GTest::gmock_main PROPERTIES INTERFACE_LINK_LIBRARIES primer::gtest_main)
  # The names of CMake's FindGTest module before 3.20.
  add_library(GTest::GTest INTERFACE IMPORTED)
  set_target_properties(GTest::GTest PROPERTIES INTERFACE_LINK_LIBRARIES primer::gtest)
  add_library(GTest::Main INTERFACE IMPORTED)
  set_target_properties(GTest::Main PROPERTIES INTERFACE_LINK_LIBRARIES primer::gtest_main)
endif()
set(GTEST_FOUND TRUE)
set(GTest_FOUND TRUE)
set(GTEST_LIBRARIES GTest::gtest)
set(GTEST_MAIN_LIBRARIES GTest::gtest_main)
set(GTEST_BOTH_LIBRARIES GTest::gtest GTest::gtest_main)
]=])
write_basic_package_version_file(${PROJECT_BINARY_DIR}/GTestConfigVersion.cmake
  VERSION 1.12.1 COMPATIBILITY AnyNewerVersion)
install(FILES ${PROJECT_BINARY_DIR}/GTestConfig.cmake ${PROJECT_BINARY_DIR}/GTestConfigVersion.cmake
  DESTINATION ${gtest_cmake_dir})

# The drop-in folder: its CMakeLists.txt and the sources it builds.
set(dropin_dir ${CMAKE_INSTALL_DATADIR}/primer/googletest)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/dropin/CMakeLists.txt DESTINATION ${dropin_dir})
foreach(dir platform runner gtest/include gtest/src)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${dropin_dir}/primer/${dir}
    FILES_MATCHING PATTERN "*.h" PATTERN "*.cc" PATTERN "*.inc"
    PATTERN "*_test*" EXCLUDE
    PATTERN "testing" EXCLUDE)
endforeach()
