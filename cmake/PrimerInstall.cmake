# What `cmake --install` puts in place for builds elsewhere that use the
# runner: its headers under include/primer, the runner and platform
# libraries, a CMake package (find_package(primer) gives primer::runner,
# primer::platform, primer::platform_backtrace and runner_discover_tests())
# and the pkg-config file primer-runner.pc.
if(NOT PRIMER_INSTALL)
  return()
endif()
include(CMakePackageConfigHelpers)

set(primer_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/primer)
set(primer_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/primer)

# Every header of the two libraries, but those of their own tests.
foreach(dir platform runner)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${primer_include_dir}/${dir}
    FILES_MATCHING PATTERN "*.h"
    PATTERN "*_test*" EXCLUDE
    PATTERN "testing" EXCLUDE)
endforeach()

install(TARGETS platform platform_backtrace runner EXPORT primer-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT primer-targets NAMESPACE primer:: DESTINATION ${primer_cmake_dir})

file(WRITE ${PROJECT_BINARY_DIR}/primer-config.cmake [=[
# The runner library: primer::runner (with primer::platform and
# primer::platform_backtrace beneath it) and
# runner_discover_tests(), which registers a runner executable's tests with
# ctest one by one.
include(CMakeFindDependencyMacro)
find_dependency(Threads)
include(${CMAKE_CURRENT_LIST_DIR}/primer-targets.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/RunnerDiscoverTests.cmake)
]=])
write_basic_package_version_file(${PROJECT_BINARY_DIR}/primer-config-version.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/primer-config.cmake
  ${PROJECT_BINARY_DIR}/primer-config-version.cmake
  ${PROJECT_SOURCE_DIR}/cmake/RunnerDiscoverTests.cmake
  DESTINATION ${primer_cmake_dir})

# pkg-config: the libraries in link order, then what they need from the system.
set(primer_pc_libs "-lprimer_runner -lprimer_platform_backtrace -lprimer_platform -pthread")
if(WIN32)
  string(APPEND primer_pc_libs " -lbcrypt -lshell32")
elseif(PRIMER_USES_LIBDW)
  string(APPEND primer_pc_libs " -ldw")
endif()
file(RELATIVE_PATH primer_pc_prefix
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
file(WRITE ${PROJECT_BINARY_DIR}/primer-runner.pc "\
prefix=\${pcfiledir}/${primer_pc_prefix}
includedir=\${prefix}/${primer_include_dir}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}

Name: primer-runner
Description: The test runner library of primer_first_run (C++20)
Version: ${PROJECT_VERSION}
Cflags: -I\${includedir}
Libs: -L\${libdir} ${primer_pc_libs}
")
install(FILES ${PROJECT_BINARY_DIR}/primer-runner.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
