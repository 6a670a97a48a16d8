# The kit as others use it: the public headers, and the --help and --version
# answers of the programs.

# Every public header must compile on its own, with nothing but the installed
# include directory: a header that leans on another one included before it, or
# on a file that is not installed, fails this build.  One generated translation
# unit per header, all with -Wall -Wextra -Werror.
file(GLOB_RECURSE public_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/common
     ${PROJECT_SOURCE_DIR}/common/kravon/*.h)
list(APPEND public_headers kravon/version.h)
set(header_units)
foreach(header IN LISTS public_headers)
  string(MAKE_C_IDENTIFIER ${header} unit)
  set(unit_file ${CMAKE_CURRENT_BINARY_DIR}/header_units/${unit}.cpp)
  file(CONFIGURE OUTPUT ${unit_file} CONTENT "#include <${header}>\n")
  list(APPEND header_units ${unit_file})
endforeach()
add_library(installed_headers_compile_alone OBJECT ${header_units})
target_compile_options(installed_headers_compile_alone PRIVATE -Wall -Wextra -Werror)
# Only the usage requirements of the library: its include directories and the
# password mask, exactly what Kravon::common gives an outside program.
target_include_directories(installed_headers_compile_alone PRIVATE
  $<TARGET_PROPERTY:krvcommon,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(installed_headers_compile_alone PRIVATE
  $<TARGET_PROPERTY:krvcommon,INTERFACE_COMPILE_DEFINITIONS>)

krv_add_test(program_info_tests program_info_test.cpp)
target_compile_definitions(program_info_tests PRIVATE KRVCRE_PATH="$<TARGET_FILE:krvcre_tested>"
  KRVPRT_PATH="$<TARGET_FILE:krvprt_tested>")
add_dependencies(program_info_tests krvcre_tested krvprt_tested)
