krv_add_test(creator_tests creator_steps_test.cpp creator_arguments_test.cpp)
target_link_libraries(creator_tests PRIVATE krvcreator)

krv_add_test(creator_program_tests creator_program_test.cpp)
target_compile_definitions(creator_program_tests PRIVATE KRVCRE_PATH="$<TARGET_FILE:krvcre>")
add_dependencies(creator_program_tests krvcre)
