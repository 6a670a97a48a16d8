# krvload's tests: the real program (its test build, which stops at named
# pause points) on worlds made by the creator, the reference world and
# damaged ones, fed with krvdump's documents and handmade ones.
add_executable(krvload_tested ${PROJECT_SOURCE_DIR}/load/main.cpp program_seams.cpp)
target_link_libraries(krvload_tested PRIVATE krvloading)
set_target_properties(krvload_tested PROPERTIES OUTPUT_NAME krvload RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tested)

krv_add_test(load_tests load_round_trip_test.cpp load_program_test.cpp load_document_reader_test.cpp)
target_link_libraries(load_tests PRIVATE krvloading krvprintout)
krv_test_paths(load_tests KRVLOAD_PATH "$<TARGET_FILE:krvload_tested>" KRVDUMP_PATH "$<TARGET_FILE:krvdump>"
  KRVCRE_PATH "$<TARGET_FILE:krvcre_tested>" KRV_TEST_WORLDS "${CMAKE_CURRENT_SOURCE_DIR}/worlds")
add_dependencies(load_tests krvload_tested krvdump krvcre_tested)
