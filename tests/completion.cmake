# Bash completion, installed as cmake --install installs it and run in a real
# bash with Debian's bash-completion.  Windows installs none.
if(NOT WIN32)
  krv_add_test(completion_tests completion_test.cpp)
  target_compile_definitions(completion_tests PRIVATE KRV_CMAKE_COMMAND="${CMAKE_COMMAND}"
    KRV_BUILD_DIR="${PROJECT_BINARY_DIR}")
endif()
