# svhost-wine (SV_WINELIB): svhost as a Winelib program. Its objects are the
# same sources compiled by the system's compiler; wineg++ links them into
# svhost-wine.exe.so, an ELF program that Wine's loader starts and that loads
# PE plug-ins (.aex) with LoadLibraryA. The launcher svhost-wine starts it
# under Wine with the same options as svhost.
#
# Included from svhost/CMakeLists.txt, where svhost_lib is defined.
find_program(SV_WINEGXX wineg++ REQUIRED)
find_path(SV_WINE_WINDOWS_INCLUDE windows.h PATHS /usr/include/wine/wine/windows /usr/include/wine/windows
          NO_DEFAULT_PATH REQUIRED)

# Where svhost-wine and svhost-wine.exe.so land (the Makefile puts them in
# build-win, beside the .aex plug-ins).
set(SV_WINELIB_OUTPUT_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Folder for svhost-wine and svhost-wine.exe.so")

# Only the plug-in loader calls Windows itself (LoadLibraryA, GetProcAddress,
# FreeLibrary): it alone sees Wine's Windows headers.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/plugin/library.cpp PROPERTIES
  INCLUDE_DIRECTORIES ${SV_WINE_WINDOWS_INCLUDE})

# The one executable of this configuration, linked by wineg++: it adds Wine's
# start-up code and imports (kernel32 for the loader calls) to the objects and
# libraries of an ordinary link. wineg++ writes NAME.so and its own launcher
# NAME, which svhost-wine below replaces as the way to start it.
set(CMAKE_CXX_LINK_EXECUTABLE
    "${SV_WINEGXX} -m64 <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
add_executable(svhost-wine.exe ${CMAKE_CURRENT_SOURCE_DIR}/cli/svhost_main.cpp)
target_link_libraries(svhost-wine.exe PRIVATE svhost_lib CLI11::CLI11)
# wineg++ links a shared object, which Wine's loader starts: PIC, not PIE.
target_compile_options(svhost-wine.exe PRIVATE -fPIC)
set_target_properties(svhost-wine.exe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SV_WINELIB_OUTPUT_DIR})

configure_file(${PROJECT_SOURCE_DIR}/scripts/svhost-wine.in ${SV_WINELIB_OUTPUT_DIR}/svhost-wine
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
               WORLD_EXECUTE @ONLY)
