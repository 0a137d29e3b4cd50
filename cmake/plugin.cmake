# sv_add_plugin(NAME PIPL <table> CORE <static lib> SOURCES <entry sources>)
#
# Builds an effect plug-in as build/NAME.so: a shared library that exports only
# EntryPointFunc and carries its PiPL, compiled from the declarative table into
# an ELF section named .pipl.
function(sv_add_plugin name)
  if(WIN32)
    sv_add_windows_plugin(${name} ${ARGN}) # build-win/NAME.aex
    return()
  endif()
  cmake_parse_arguments(P "" "PIPL;CORE" "SOURCES" ${ARGN})
  set(pipl_cpp ${CMAKE_CURRENT_BINARY_DIR}/${name}_pipl.cpp)
  add_custom_command(
    OUTPUT ${pipl_cpp}
    COMMAND svpipl ${P_PIPL} ${pipl_cpp}
    DEPENDS svpipl ${P_PIPL}
    COMMENT "Compiling PiPL of ${name}")
  add_library(${name} MODULE ${P_SOURCES} ${pipl_cpp})
  target_link_libraries(${name} PRIVATE ${P_CORE})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin_exports.map)
  # clang's sanitizer runtimes live in the program that loads the plug-in, so
  # the fuzz build leaves their symbols for the loader to resolve.
  if(NOT SV_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# sv_add_effect(NAME PIPL <table>)
#
# One of our effects, from the folder that calls it: every .cpp below the
# folder but entry.cpp goes into NAME_core (which the unit tests and
# benchmarks link directly, with the folder as include path); the plug-in
# build/NAME.so adds the entry point and the PiPL.
function(sv_add_effect name)
  cmake_parse_arguments(E "" "PIPL" "" ${ARGN})
  set(entry ${CMAKE_CURRENT_SOURCE_DIR}/entry.cpp)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${entry})
  add_library(${name}_core STATIC ${sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_core PUBLIC sv_framework sv_platform)
  set_target_properties(${name}_core PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  sv_add_plugin(${name} PIPL ${E_PIPL} CORE ${name}_core SOURCES ${entry})
endfunction()
