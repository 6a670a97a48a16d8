# A player on a shared host: krvprt and krvmap as they are installed, made
# setgid to a test group in a test prefix, run by the user nobody (as root;
# the tests skip elsewhere).
krv_add_test(shared_host_tests shared_host_test.cpp)
target_compile_definitions(shared_host_tests PRIVATE
  KRVPRT_INSTALLED="$<TARGET_FILE:krvprt>" KRVMAP_INSTALLED="$<TARGET_FILE:krvmap>"
  KRVPRT_PATH="$<TARGET_FILE:krvprt_tested>" KRVMAP_PATH="$<TARGET_FILE:krvmap_tested>"
  KRVDUMP_PATH="$<TARGET_FILE:krvdump>" KRVCRE_PATH="$<TARGET_FILE:krvcre_tested>")
add_dependencies(shared_host_tests krvprt krvmap krvprt_tested krvmap_tested krvdump krvcre_tested)
