# Terminal colours: the terminfo reader and expander against the system's
# ncurses on every installed entry, and the report's colours in a real
# terminal (tmux). Their fuzz targets are in fuzz/.
#
# None of this runs on cross builds: the comparison needs the build machine's
# own ncurses and terminfo database, and tmux runs native programs only.
if(NOT BUILD_TESTING OR CMAKE_CROSSCOMPILING)
  return()
endif()

# The differential test links libtinfo, the part of ncurses that tput uses.
# It stays in the AddressSanitizer build, where it runs our parser over every
# installed entry; a thread sanitizer has nothing to find in one thread.
find_path(NCURSES_TERM_H term.h)
find_library(NCURSES_TINFO tinfo)
if(NCURSES_TERM_H AND NCURSES_TINFO AND NOT PRIMER_SANITIZE MATCHES "thread")
  add_executable(terminfo_differential
    ${CMAKE_CURRENT_LIST_DIR}/terminfo/differential.cc
    ${CMAKE_CURRENT_LIST_DIR}/terminfo/colour_view.cc
    ${CMAKE_CURRENT_LIST_DIR}/terminfo/ncurses_view.cc)
  target_include_directories(terminfo_differential SYSTEM PRIVATE ${NCURSES_TERM_H})
  target_link_libraries(terminfo_differential PRIVATE runner ${NCURSES_TINFO})
  add_test(NAME e2e.terminfo_differential COMMAND terminfo_differential)
  # The same library answers as the tput command, on a handful of entries:
  # nothing of ours is checked there, so once (default build) is enough.
  if(NOT PRIMER_SANITIZE)
    add_test(NAME e2e.terminfo_tput_spot_check
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/terminfo/tput_spot_check.sh
              $<TARGET_FILE:terminfo_differential>)
  endif()
endif()

# The report's colours as a terminal shows them.
find_program(TMUX_FOR_TESTS tmux)
if(TMUX_FOR_TESTS)
  add_test(NAME e2e.tmux_colors
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tmux_colors.sh $<TARGET_FILE:demo>)
  set_tests_properties(e2e.tmux_colors PROPERTIES TIMEOUT 120)
endif()

# `--color always` into a file: the escapes of the terminal's entry land in
# the file; `never` keeps it plain. xterm-256color is in /lib/terminfo on
# Debian and in /usr/share/terminfo elsewhere. The demo table's size is not
# the point, hence the filtered-out count is left out.
set(terminfo_dirs TERMINFO_DIRS=/etc/terminfo:/lib/terminfo:/usr/share/terminfo)
foreach(choice always never)
  add_golden_case(NAME terminfo_color_${choice}_file EXE demo
    ARGS --color ${choice} --test-threads 1 --exact addition_works ignored_plain
    ENV TERM=xterm-256color ${terminfo_dirs}
    REPLACE "[0-9]+ filtered out" "<N> filtered out"
    GOLDEN terminfo/color_${choice}_file.txt)
endforeach()

# The live status line on a terminal, and the screen it leaves.
if(TMUX_FOR_TESTS)
  add_test(NAME e2e.status_line
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/status_line.sh $<TARGET_FILE:paced_table>
            $<TARGET_FILE:crash_table>)
  set_tests_properties(e2e.status_line PROPERTIES TIMEOUT 180)
endif()
