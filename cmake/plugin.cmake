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
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin_exports.map
    -Wl,--no-undefined)
endfunction()
