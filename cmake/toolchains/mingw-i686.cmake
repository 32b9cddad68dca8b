# 32-bit Windows with MinGW-w64's POSIX-threads compilers. The libraries that Debian has no build
# of for this target (ICU, GoogleTest) and the header-only ones (Boost, CLI11) come from one prefix
# that scripts/lib.sh prepares, so that nothing of the build machine's own include folder leaks in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

cmake_path(SET wz_default_prefix NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../../build/tools/mingw-i686")
set(WZ_WINDOWS_PREFIX "${wz_default_prefix}" CACHE PATH
    "The libraries and headers prepared for the 32-bit Windows build")
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 ${WZ_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under Wine, also when CTest lists their tests.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Boost and CLI11 are found by include path alone; as system headers their warnings are not ours.
set(CMAKE_CXX_FLAGS_INIT "-isystem ${WZ_WINDOWS_PREFIX}/include")
