# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (package
# mingw-w64), the posix-threads variant of the compilers.
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SV_MINGW_TRIPLE}-windres)

# Libraries and headers come from the cross environment only; programs run on
# the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
