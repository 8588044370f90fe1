# geo2d_add_module(<name> [SOURCES] <files...> [RESOURCES <rc-files...>]
#                  [DESTINATION <dir>] [COMPONENT <component>])
#
# A module of layer and element types: a shared library that the host loads
# at run time (never linked against), built as the host expects it:
# - the texts are code page 936 bytes at run time (the execution character
#   set comes with geo2d::layer_tree as a usage requirement);
# - only the module's entry points are visible, and it links with no
#   undefined symbol, so a missing piece is a build error, not a refusal at
#   load;
# - each resource script (.rc) of RESOURCES, holding the module's own
#   dialogs, is compiled with the package's resource compiler and linked
#   with the module's own module state (geo2d::mfc_module); on Windows the
#   script also goes through the resource compiler of the toolchain
#   (windres with mingw-w64) into the DLL's resource section, where the
#   dialog manager finds the templates the real windows are built from;
# - it is installed into DESTINATION (default lib/geo2d/modules on Linux,
#   bin/modules on Windows, where the hosts look), as part of COMPONENT
#   when one is given.
# The same function serves inside the layer tree's own build and in a
# project that found the installed package with find_package(Geo2DLayerTree).
include_guard(GLOBAL)

function(geo2d_add_module name)
  cmake_parse_arguments(ARG "" "DESTINATION;COMPONENT" "SOURCES;RESOURCES" ${ARGN})
  set(sources ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  if(NOT sources)
    message(FATAL_ERROR "geo2d_add_module(${name}): no source files given")
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR
      "geo2d_add_module(${name}): ${CMAKE_CXX_COMPILER_ID} cannot build a module of the layer tree: it knows no "
      "execution character set but UTF-8, and the host's texts (family names, menu captions, type names) are "
      "code page 936 bytes. Configure the project with GCC (-DCMAKE_CXX_COMPILER=g++) or MSVC.")
  endif()
  if(NOT ARG_DESTINATION AND WIN32)
    set(ARG_DESTINATION bin/modules)
  elseif(NOT ARG_DESTINATION)
    set(ARG_DESTINATION lib/geo2d/modules)
  endif()

  add_library(${name} MODULE ${sources})
  target_link_libraries(${name} PRIVATE geo2d::layer_tree)
  set_target_properties(${name} PROPERTIES
    PREFIX "lib"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    INSTALL_RPATH "$ORIGIN;$ORIGIN/../..")
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  if(ARG_RESOURCES)
    target_link_libraries(${name} PRIVATE geo2d::mfc_module)
    foreach(rc_file ${ARG_RESOURCES})
      _geo2d_module_resources(${name} "${rc_file}")
    endforeach()
  endif()
  set(component)
  if(ARG_COMPONENT)
    set(component COMPONENT ${ARG_COMPONENT})
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION ${ARG_DESTINATION} ${component}
                          RUNTIME DESTINATION ${ARG_DESTINATION} ${component})
endfunction()

# Compiles one resource script into a C++ table registered with the
# module's own state when the module loads.
function(_geo2d_module_resources target rc_file)
  if(NOT GEO2D_RESOURCE_TABLE_HEADER)
    message(FATAL_ERROR "geo2d_add_module(${target}): GEO2D_RESOURCE_TABLE_HEADER is not set by the package")
  endif()
  get_filename_component(rc_path "${rc_file}" ABSOLUTE)
  get_filename_component(rc_name "${rc_file}" NAME_WE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources/${rc_name}_rc.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND $<TARGET_FILE:geo2d::rc> --table-header "${GEO2D_RESOURCE_TABLE_HEADER}" --output "${out}" --depfile "${out}.d" "${rc_path}"
    DEPENDS $<TARGET_FILE:geo2d::rc> "${rc_path}"
    DEPFILE "${out}.d"
    COMMENT "Compiling resources ${rc_name}.rc of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  if(WIN32)
    if(NOT CMAKE_RC_COMPILER_LOADED)
      message(FATAL_ERROR "geo2d_add_module(${target}): a module's dialogs need the RC language on Windows: "
        "call enable_language(RC) (or project(... LANGUAGES CXX RC)) before geo2d_add_module")
    endif()
    target_sources(${target} PRIVATE "${rc_path}")
  endif()
endfunction()
