# sv_add_windows_plugin(NAME PIPL <table> CORE <static lib> SOURCES <entry sources>)
#
# Builds an effect plug-in as build-win/NAME.aex: a 64-bit Windows DLL whose
# one export is EntryPointFunc (module-definition file) and whose PiPL is the
# resource PiPL 16000, compiled by svpipl into a resource script and by
# windres into the DLL. The C and C++ runtimes are linked in statically, so
# that the plug-in needs only the system's own DLLs.
function(sv_add_windows_plugin name)
  cmake_parse_arguments(P "" "PIPL;CORE" "SOURCES" ${ARGN})
  set(pipl_rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_pipl.rc)
  add_custom_command(
    OUTPUT ${pipl_rc}
    COMMAND ${SV_SVPIPL} --rc ${P_PIPL} ${pipl_rc}
    DEPENDS ${SV_SVPIPL} ${P_PIPL}
    COMMENT "Compiling PiPL of ${name} into a resource script")
  add_library(${name} MODULE ${P_SOURCES} ${pipl_rc} ${PROJECT_SOURCE_DIR}/cmake/plugin_exports.def)
  target_link_libraries(${name} PRIVATE ${P_CORE})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".aex"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # Stripped (-s): the host needs only the export table, not the symbols.
  target_link_options(${name} PRIVATE ${SV_WINDOWS_STATIC_RUNTIME} -s -Wl,--no-undefined)
endfunction()
