# The printout's tests: its reports on small worlds in memory, and the real
# krvprt on handmade data files, at a pseudo-terminal and, once the creator
# exists, on worlds that krvcre made.
set(printout_test_sources
  printout_world_loading_test.cpp
  printout_census_test.cpp
  printout_country_map_test.cpp
  printout_ship_report_test.cpp
  printout_driver_test.cpp
  printout_terminal_test.cpp
  printout_created_world_test.cpp
  printout_fast_forms_test.cpp
  printout_hostile_test.cpp
)
krv_add_test(printout_tests ${printout_test_sources})
target_link_libraries(printout_tests PRIVATE krvprintout)
krv_test_paths(printout_tests KRVPRT_PATH "$<TARGET_FILE:krvprt_tested>" KRVCRE_PATH "$<TARGET_FILE:krvcre_tested>"
  KRV_TEST_WORLDS "${CMAKE_CURRENT_SOURCE_DIR}/worlds")
add_dependencies(printout_tests krvprt_tested krvcre_tested)
