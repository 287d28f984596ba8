# What `cmake --install` puts in place for builds elsewhere that use the
# runner: its headers under include/primer, the runner and platform
# libraries, a CMake package (find_package(primer) gives primer::runner,
# primer::platform, primer::platform_backtrace and runner_discover_tests()),
# the pkg-config file primer-runner.pc and share/primer/runner_meson_tests.py,
# which gives a Meson project one `meson test` entry per test.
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
install(FILES ${PROJECT_SOURCE_DIR}/meson/runner_meson_tests.py
  DESTINATION ${CMAKE_INSTALL_DATADIR}/primer)

# pkg-config: the libraries in link order, then what they need from the system.
# The standard is said in a comment, not in Cflags: a -std=c++20 there would
# come after the consumer's own -std on the command line and take a project
# that builds as C++23 back to C++20. The headers stop with an error of their
# own below C++20.
set(primer_pc_libs "-lprimer_runner -lprimer_platform_backtrace -lprimer_platform -pthread")
if(WIN32)
  string(APPEND primer_pc_libs " -lbcrypt -lshell32")
elseif(PRIMER_USES_LIBDW)
  string(APPEND primer_pc_libs " -ldw")
endif()
file(RELATIVE_PATH primer_pc_prefix
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
file(WRITE ${PROJECT_BINARY_DIR}/primer-runner.pc "\
# The headers need C++20 or later: compile with -std=c++20 (or a later
# standard), e.g. c++ -std=c++20 t.cc $(pkg-config --cflags --libs primer-runner).
prefix=\${pcfiledir}/${primer_pc_prefix}
includedir=\${prefix}/${primer_include_dir}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
# For Meson: the script that keeps one `meson test` entry per test
# (meson.build: dependency('primer-runner').get_variable(pkgconfig: 'runner_meson_tests')).
runner_meson_tests=\${prefix}/${CMAKE_INSTALL_DATADIR}/primer/runner_meson_tests.py

Name: primer-runner
Description: The test runner library of primer_first_run (C++20)
Version: ${PROJECT_VERSION}
Cflags: -I\${includedir}
Libs: -L\${libdir} ${primer_pc_libs}
")
install(FILES ${PROJECT_BINARY_DIR}/primer-runner.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
