# The world reader as every reader of the kit uses it: the three reading
# programs (test builds, with the pause points) on the same situations, and
# the creator held at its question and half way through its moves.
krv_add_test(world_reading_tests world_reading_test.cpp)
krv_test_paths(world_reading_tests KRVPRT_PATH "$<TARGET_FILE:krvprt_tested>"
  KRVMAP_PATH "$<TARGET_FILE:krvmap_tested>" KRVDUMP_PATH "$<TARGET_FILE:krvdump>"
  KRVCRE_PATH "$<TARGET_FILE:krvcre_tested>")
add_dependencies(world_reading_tests krvprt_tested krvmap_tested krvdump krvcre_tested)
