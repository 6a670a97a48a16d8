# Every call of a run that touches a file, failed or killed in turn under
# strace: the makers over a world whose files all differ from the new one's,
# the readers on that world.
krv_add_test(fault_sweep_tests fault_sweep_test.cpp)
krv_test_paths(fault_sweep_tests KRVCRE_PATH "$<TARGET_FILE:krvcre_tested>"
  KRVLOAD_PATH "$<TARGET_FILE:krvload_tested>" KRVDUMP_PATH "$<TARGET_FILE:krvdump>"
  KRVPRT_PATH "$<TARGET_FILE:krvprt_tested>" KRVMAP_PATH "$<TARGET_FILE:krvmap_tested>")
add_dependencies(fault_sweep_tests krvcre_tested krvload_tested krvdump krvprt_tested krvmap_tested)
