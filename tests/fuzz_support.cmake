# The fuzz targets' folder of their own and their paths for libFuzzer, tested
# in every build: the targets themselves need clang and are built only with
# KRV_FUZZ.  POSIX only, as the targets are.
if(NOT WIN32)
  krv_add_test(fuzz_support_tests fuzz_folder_test.cpp ${PROJECT_SOURCE_DIR}/fuzz/scratch_folder.cpp)
  target_include_directories(fuzz_support_tests PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
endif()
