# The kit as others use it: the public headers, and the --help and --version
# answers of the programs.

# Every public header must compile on its own, with nothing but the installed
# include directory: a header that leans on another one included before it, or
# on a file that is not installed, fails this build.  One generated translation
# unit per header, all with -Wall -Wextra -Werror.
file(GLOB_RECURSE public_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/common
     ${PROJECT_SOURCE_DIR}/common/kravon/*.h)
# A copy of the public headers alone, as they are installed, so that a header
# reaching for the kit's own kit/ or platform/ headers fails here too.
set(public_include ${CMAKE_CURRENT_BINARY_DIR}/public_include)
set(header_units)
foreach(header IN LISTS public_headers)
  configure_file(${PROJECT_SOURCE_DIR}/common/${header} ${public_include}/${header} COPYONLY)
  string(MAKE_C_IDENTIFIER ${header} unit)
  set(unit_file ${CMAKE_CURRENT_BINARY_DIR}/header_units/${unit}.cpp)
  file(CONFIGURE OUTPUT ${unit_file} CONTENT "#include <${header}>\n")
  list(APPEND header_units ${unit_file})
endforeach()
set(version_unit ${CMAKE_CURRENT_BINARY_DIR}/header_units/kravon_version_h.cpp)
file(CONFIGURE OUTPUT ${version_unit} CONTENT "#include <kravon/version.h>\n")
list(APPEND header_units ${version_unit})
add_library(installed_headers_compile_alone OBJECT ${header_units})
target_compile_options(installed_headers_compile_alone PRIVATE -Wall -Wextra -Werror)
# Only what Kravon::common gives an outside program: the public headers, the
# generated version header and the password mask.
target_include_directories(installed_headers_compile_alone PRIVATE ${public_include}
  ${PROJECT_BINARY_DIR}/common/generated)
target_compile_definitions(installed_headers_compile_alone PRIVATE
  $<TARGET_PROPERTY:krvcommon,INTERFACE_COMPILE_DEFINITIONS>)

krv_add_test(program_info_tests program_info_test.cpp)
target_compile_definitions(program_info_tests PRIVATE KRVCRE_PATH="$<TARGET_FILE:krvcre_tested>"
  KRVPRT_PATH="$<TARGET_FILE:krvprt_tested>" KRVMAP_PATH="$<TARGET_FILE:krvmap_tested>"
  KRVDUMP_PATH="$<TARGET_FILE:krvdump>" KRVLOAD_PATH="$<TARGET_FILE:krvload_tested>")
add_dependencies(program_info_tests krvcre_tested krvprt_tested krvmap_tested krvdump krvload_tested)

# The layout's rules on includes: no program folder includes another's, and
# no two modules include each other.  A check of the sources, so once is
# enough: the Windows build leaves it to the Linux one.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME include_graph
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/include_graph.cmake)
endif()
