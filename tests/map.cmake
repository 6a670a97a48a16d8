# The test build of krvmap: the same code, plus the seam that stops a run at
# a named point (KRV_TEST_PAUSE).
add_executable(krvmap_tested ${PROJECT_SOURCE_DIR}/map/main.cpp program_seams.cpp)
target_link_libraries(krvmap_tested PRIVATE krvmapping)
set_target_properties(krvmap_tested PROPERTIES OUTPUT_NAME krvmap RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tested)

# krvmap's tests: the real program on handmade worlds and on the reference
# worlds, its pictures decoded with libpng, its pages' data parsed as JSON.
krv_add_test(map_tests map_program_test.cpp map_command_line_test.cpp map_trial_test.cpp map_palette_test.cpp
  map_page_test.cpp)
find_package(nlohmann_json REQUIRED)
target_link_libraries(map_tests PRIVATE krvmapping krvprintout nlohmann_json::nlohmann_json)
krv_test_paths(map_tests KRVMAP_PATH "$<TARGET_FILE:krvmap_tested>" KRVPRT_PATH "$<TARGET_FILE:krvprt_tested>"
  KRVCRE_PATH "$<TARGET_FILE:krvcre_tested>" KRV_TEST_WORLDS "${CMAKE_CURRENT_SOURCE_DIR}/worlds")
add_dependencies(map_tests krvmap_tested krvprt_tested krvcre_tested)

# The picture's zlib stream, held against zlib's own inflate.
krv_add_test(map_row_deflate_tests map_row_deflate_test.cpp)
target_link_libraries(map_row_deflate_tests PRIVATE krvmapping)
