# The list of tests skipped on Windows, read from the table of the Windows
# page, docs/windows.md, between <!-- windows-skips --> and
# <!-- /windows-skips -->, whose rows are
#
#   | `test_program` | `Suite.Name` | why Windows has no counterpart |
#
# On Windows each row becomes, in windows_skips/<test_program>.cpp, a test
# of that name that reports the skip with the reason; the real test is
# compiled out of its file (#ifndef _WIN32), or the two would clash at link
# time.  On POSIX the test windows_skip_list checks that each name is a test
# of that program, so that the list never names a test that is gone.

set(krv_skips_page ${PROJECT_SOURCE_DIR}/docs/windows.md)
file(READ ${krv_skips_page} krv_skips_text)
# An edit of the table configures the build again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${krv_skips_page})
string(FIND "${krv_skips_text}" "<!-- windows-skips -->" krv_skips_begin)
string(FIND "${krv_skips_text}" "<!-- /windows-skips -->" krv_skips_end)
if(krv_skips_begin LESS 0 OR krv_skips_end LESS krv_skips_begin)
  message(FATAL_ERROR "docs/windows.md: no table of the tests skipped on Windows between its markers windows-skips")
endif()
string(SUBSTRING "${krv_skips_text}" ${krv_skips_begin} -1 krv_skips)
math(EXPR krv_skips_length "${krv_skips_end} - ${krv_skips_begin}")
string(SUBSTRING "${krv_skips_text}" ${krv_skips_begin} ${krv_skips_length} krv_skips)
string(REGEX MATCHALL "\\| `[a-z_]+` \\| `[A-Za-z0-9_]+\\.[A-Za-z0-9_]+` \\| [^\n|;]+\\|" krv_skip_rows "${krv_skips}")
# Every row of the table must be one of them: a row this does not read
# (a semicolon, which CMake takes for a list's separator, or a name of
# another form) would drop its test from the list without a word.
string(REGEX MATCHALL "\n\\| `" krv_skip_lines "${krv_skips}")
list(LENGTH krv_skip_rows krv_rows_read)
list(LENGTH krv_skip_lines krv_rows_written)
if(NOT krv_rows_read EQUAL krv_rows_written)
  message(FATAL_ERROR "docs/windows.md: a row of the table of tests skipped on Windows cannot be read "
                      "(| `program` | `Suite.Name` | reason |, with no semicolon, quote or backslash in the reason)")
endif()

set(krv_skip_programs)
set(krv_skip_names)
foreach(row IN LISTS krv_skip_rows)
  string(REGEX REPLACE "^\\| `([a-z_]+)` \\| `([A-Za-z0-9_]+)\\.([A-Za-z0-9_]+)` \\| ([^\n|]+)\\|$" "\\1;\\2;\\3;\\4" fields "${row}")
  list(GET fields 0 program)
  list(GET fields 1 suite)
  list(GET fields 2 test)
  list(GET fields 3 reason)
  string(STRIP "${reason}" reason)
  string(REPLACE "`" "" reason "${reason}")
  if(reason MATCHES "[\"\\\\]")
    message(FATAL_ERROR "docs/windows.md: the reason for skipping ${suite}.${test} may hold no quote or backslash")
  endif()
  list(APPEND krv_skip_programs ${program})
  list(APPEND krv_skip_names "${program} ${suite}.${test}")
  string(APPEND krv_skip_source_${program} "TEST(${suite}, ${test}) { GTEST_SKIP() << \"${reason}\"; }\n")
endforeach()

if(WIN32)
  foreach(program IN ITEMS common_tests creator_tests creator_program_tests printout_tests messages_tests
                           terminal_tests map_tests map_row_deflate_tests dump_tests program_info_tests
                           world_reading_tests load_tests shared_host_tests fault_sweep_tests)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/windows_skips/${program}.cpp
         CONTENT "// Made from the list in docs/windows.md of the tests skipped on Windows.\n#include <gtest/gtest.h>\n\n${krv_skip_source_${program}}")
  endforeach()
endif()

# Called at the end of tests/CMakeLists.txt, once every test program is known.
function(krv_check_windows_skip_list)
  if(WIN32)
    return()
  endif()
  get_property(programs GLOBAL PROPERTY krv_test_programs)
  set(arguments)
  foreach(entry IN LISTS krv_skip_names)
    string(REPLACE " " ";" parts "${entry}")
    list(GET parts 0 program)
    list(GET parts 1 name)
    if(NOT program IN_LIST programs)
      message(FATAL_ERROR "docs/windows.md: the list of tests skipped on Windows names ${name} of ${program}, which is no test program")
    endif()
    list(APPEND arguments "$<TARGET_FILE:${program}>" "${name}")
  endforeach()
  add_test(NAME windows_skip_list COMMAND ${CMAKE_COMMAND} "-Dpairs=${arguments}"
           -P ${CMAKE_CURRENT_SOURCE_DIR}/windows_skip_names.cmake)
endfunction()
