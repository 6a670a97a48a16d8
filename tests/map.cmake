# krvmap's tests: the real program on handmade worlds and on the reference
# worlds, its pictures decoded with libpng.
krv_add_test(map_tests map_program_test.cpp)
target_link_libraries(map_tests PRIVATE krvmapping krvprintout)
target_compile_definitions(map_tests PRIVATE KRVMAP_PATH="$<TARGET_FILE:krvmap>"
  KRVPRT_PATH="$<TARGET_FILE:krvprt_tested>" KRVCRE_PATH="$<TARGET_FILE:krvcre_tested>"
  KRV_TEST_WORLDS="${CMAKE_CURRENT_SOURCE_DIR}/worlds")
add_dependencies(map_tests krvmap krvprt_tested krvcre_tested)
