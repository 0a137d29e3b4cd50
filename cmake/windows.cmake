# The Windows build, cross-compiled with cmake/toolchain-mingw-w64.cmake
# (`make windows`): build-win/wavecrest.aex and build-win/ripplefold.aex,
# from the same sources and compile options as the Linux build. svhost runs
# them on Linux as svhost-wine, its Winelib build (cmake/svhost_winelib.cmake).
#
# The PiPL tables are compiled by svpipl of a native build (SV_SVPIPL), as the
# cross build cannot run its own programs.
set(SV_SVPIPL "" CACHE FILEPATH "svpipl built for the build machine; compiles the PiPL tables")
if(NOT SV_SVPIPL OR NOT EXISTS "${SV_SVPIPL}")
  message(FATAL_ERROR "SV_SVPIPL must name the svpipl program of a native build (got '${SV_SVPIPL}')")
endif()

# Static C, C++ and thread runtimes: nothing beside the .aex or .exe but the
# system's DLLs.
set(SV_WINDOWS_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)

# 32- and 64-byte vectors spilled to the stack: the Windows x64 stack is only
# 16-byte aligned and this compiler does not realign it, so aligned vector
# moves must not be emitted for them. Unaligned moves are as fast on aligned
# data.
add_compile_options(-Wa,-muse-unaligned-vector-move)

include(${CMAKE_CURRENT_LIST_DIR}/plugin.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/plugin_windows.cmake)

add_subdirectory(platform)
add_subdirectory(framework)
add_subdirectory(wavecrest)
add_subdirectory(ripplefold)
add_subdirectory(tests/windows)
