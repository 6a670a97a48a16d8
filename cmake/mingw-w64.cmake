# Cross build for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix), with the programs and tests run under Wine.
#
#   cmake --preset windows      (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)
#
# The third-party archives a Windows build needs (zlib, libpng, GoogleTest,
# nlohmann_json's headers) are prepared by .ci/windows-deps in one prefix,
# KRV_WINDOWS_DEPS; the host's /usr/include and /usr/lib are never searched,
# so no Linux header or library can slip into a Windows build.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KRV_MINGW_TARGET x86_64-w64-mingw32)

# The posix thread model: std::thread and std::mutex come from winpthreads.
# (The win32 model of this GCC has no std::thread.)
find_program(CMAKE_C_COMPILER ${KRV_MINGW_TARGET}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${KRV_MINGW_TARGET}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${KRV_MINGW_TARGET}-windres)
find_program(CMAKE_AR ${KRV_MINGW_TARGET}-gcc-ar-posix)
find_program(CMAKE_RANLIB ${KRV_MINGW_TARGET}-gcc-ranlib-posix)

# Where .ci/windows-deps put the archives.  Try-compile projects read this
# file again without the cache, so the value is handed on to them.
if(NOT KRV_WINDOWS_DEPS AND DEFINED ENV{KRV_WINDOWS_DEPS})
  set(KRV_WINDOWS_DEPS "$ENV{KRV_WINDOWS_DEPS}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KRV_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${KRV_MINGW_TARGET})
if(KRV_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${KRV_WINDOWS_DEPS}")
endif()
# Tools (gzip, wine) come from the host; headers, libraries and CMake
# packages only from the Windows roots above.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The MinGW root holds both zlib's archive and its DLL's import library
# (libz.dll.a, which find_library prefers on Windows): FindZLIB is asked for
# the archive, so that no zlib1.dll is needed at run time.
set(ZLIB_USE_STATIC_LIBS ON)

# Pictures, worlds and printouts must come out byte for byte as on Linux:
# strict IEEE double, no fused multiply-add.  The default -march=x86-64 has
# no FMA; -mno-fma keeps it off should anyone add a -march that has it, and
# -ffp-contract=off forbids contracting a*b+c where it would be available.
# libstdc++ turns on __USE_MINGW_ANSI_STDIO for C++, so printf formats
# numbers as glibc does rather than as msvcrt.dll does; C code is given the
# same here.
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off -mno-fma -D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off -mno-fma")

# Every .exe runs with nothing else installed: libgcc, libstdc++ and
# winpthread are linked in, so the only DLLs it imports are Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs built here run under Wine: ctest and gtest_discover_tests start
# them through this emulator.
# wine64 itself rather than Debian's /usr/bin/wine wrapper, which warns on
# standard error about a missing 32-bit wine.  WINEPREFIX and WINEDEBUG=-all
# come from the environment (the presets set them).
# Started without address randomization (setarch -R, which every program
# that Wine starts from there inherits): with it, about once in ten thousand
# starts Wine finds the fixed address of its shared user data page taken and
# cannot start the program at all ("failed to map the shared user data").
find_program(KRV_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(KRV_WINE NAMES wine64 wine)
find_program(KRV_SETARCH setarch)
if(KRV_WINE AND KRV_SETARCH)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${KRV_SETARCH};-R;${KRV_WINE}")
elseif(KRV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${KRV_WINE}")
endif()
