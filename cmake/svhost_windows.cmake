# svhost.exe: the part of svhost that loads a plug-in and runs its setup
# (`svhost.exe info`), for proving the .aex plug-ins under Windows.
#
# SV_SVHOST_MEDIA is OFF here: the pieces that need Cairo, libsndfile, soxr or
# libpng, which have no Windows build in Debian (audio, drawing, rendering,
# scenarios, keys, the custom-control events), are left out, and the code
# that calls them sees SVHOST_NO_MEDIA. svhost.exe is built only from the
# folders named below, so any other folder stays out by default (video/, which
# needs FFmpeg, among them); the files of
# those folders that use the media pieces are named one by one.
set(SV_SVHOST_MEDIA OFF)
set(SV_SVHOST_WINDOWS_FOLDERS cli host image output pipl plugin project report suites)
set(SV_SVHOST_MEDIA_FILES
  cli/keys_command.cpp
  host/audio_callbacks.cpp
  host/layer_checkout.cpp
  suites/custom_ui_suite.cpp
  suites/drawbot_draw_suite.cpp
  suites/drawbot_path_suite.cpp
  suites/drawbot_supplier_suite.cpp
  suites/drawbot_surface_suite.cpp)
# Parts of other folders that the host needs and that need no media library.
set(SV_SVHOST_SHARED_FILES scenario/json_check.cpp)

set(svhost_dir ${PROJECT_SOURCE_DIR}/svhost)
set(svhost_sources)
foreach(folder ${SV_SVHOST_WINDOWS_FOLDERS})
  file(GLOB found CONFIGURE_DEPENDS ${svhost_dir}/${folder}/*.cpp)
  list(APPEND svhost_sources ${found})
endforeach()
foreach(file ${SV_SVHOST_MEDIA_FILES})
  list(REMOVE_ITEM svhost_sources ${svhost_dir}/${file})
endforeach()
foreach(file ${SV_SVHOST_SHARED_FILES})
  list(APPEND svhost_sources ${svhost_dir}/${file})
endforeach()
list(FILTER svhost_sources EXCLUDE REGEX ".*_main\\.cpp$")

# nlohmann/json and CLI11 are header-only; their Debian headers serve the
# cross build as they are, taken from the build machine's include folder.
find_path(SV_JSON_INCLUDE nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(SV_CLI11_INCLUDE CLI/CLI.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(SV_HEADER_ONLY ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${SV_HEADER_ONLY})
file(COPY ${SV_JSON_INCLUDE}/nlohmann ${SV_CLI11_INCLUDE}/CLI DESTINATION ${SV_HEADER_ONLY})

add_executable(svhost ${svhost_sources} ${svhost_dir}/cli/svhost_main.cpp)
target_include_directories(svhost PRIVATE ${svhost_dir} ${SV_HEADER_ONLY})
target_compile_definitions(svhost PRIVATE SVHOST_NO_MEDIA)
target_link_libraries(svhost PRIVATE sv_platform)
target_link_options(svhost PRIVATE ${SV_WINDOWS_STATIC_RUNTIME})
