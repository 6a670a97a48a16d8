# krvdump's tests: the real program on handmade and damaged worlds, its
# output parsed with the same JSON library.
krv_add_test(dump_tests dump_program_test.cpp)
target_link_libraries(dump_tests PRIVATE krvdumping krvprintout)
krv_test_paths(dump_tests KRVDUMP_PATH "$<TARGET_FILE:krvdump>" KRVCRE_PATH "$<TARGET_FILE:krvcre_tested>")
add_dependencies(dump_tests krvdump krvcre_tested)
