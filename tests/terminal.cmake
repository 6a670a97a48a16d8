# The keyboard, the terminal control and the ending and stopping signals:
# the readers in process on the keyboard's text seam, and both programs at a
# pseudo-terminal under job control (test builds, with the clock seam).
krv_add_test(terminal_tests terminal_test.cpp console_input_test.cpp)
target_link_libraries(terminal_tests PRIVATE krvprintout)
krv_test_paths(terminal_tests KRVCRE_PATH "$<TARGET_FILE:krvcre_tested>"
  KRVPRT_PATH "$<TARGET_FILE:krvprt_tested>")
add_dependencies(terminal_tests krvcre_tested krvprt_tested)
