# The library: one shared library from plugin/, layers/, elements/,
# nodestore/, dialogs/ and resources/. Only the exported classes are visible.
# Unit tests link the same objects directly, so that they can reach the
# classes the library does not export (dialogs, listener, node functions).

set(GEO2D_LIBRARY_DIRS plugin layers elements nodestore dialogs)
set(GEO2D_LIBRARY_SOURCES)
set(GEO2D_LIBRARY_TESTS)
foreach(dir ${GEO2D_LIBRARY_DIRS})
  file(GLOB dir_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  foreach(source ${dir_sources})
    if(source MATCHES "_test\\.cpp$")
      list(APPEND GEO2D_LIBRARY_TESTS ${source})
    else()
      list(APPEND GEO2D_LIBRARY_SOURCES ${source})
    endif()
  endforeach()
endforeach()

# ---------------------------------------------------------------- objects

add_library(geo2d_layer_tree_objects OBJECT ${GEO2D_LIBRARY_SOURCES})
geo2d_target_defaults(geo2d_layer_tree_objects)
set_target_properties(geo2d_layer_tree_objects PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_compile_definitions(geo2d_layer_tree_objects PRIVATE GEO2D_LAYER_TREE_BUILDING)
target_include_directories(geo2d_layer_tree_objects PUBLIC
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/host_interfaces>)
target_link_libraries(geo2d_layer_tree_objects PUBLIC
  geo2d::host_interfaces geo2d::platform_host geo2d::platform_kernel
  geo2d::platform_nodestore geo2d::platform_mfc geo2d::mfc_module)
if(COMMAND geo2d_add_resources)
  geo2d_add_resources(geo2d_layer_tree_objects ${CMAKE_SOURCE_DIR}/resources/Geo2DLayerTree.rc)
endif()

# ---------------------------------------------------------------- the library

add_library(geo2d_layer_tree SHARED $<TARGET_OBJECTS:geo2d_layer_tree_objects>)
add_library(geo2d::layer_tree ALIAS geo2d_layer_tree)
geo2d_target_defaults(geo2d_layer_tree)
set_target_properties(geo2d_layer_tree PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  EXPORT_NAME layer_tree)
target_include_directories(geo2d_layer_tree PUBLIC
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
  $<INSTALL_INTERFACE:include/geo2d>)
target_link_libraries(geo2d_layer_tree
  PUBLIC geo2d::host_interfaces geo2d::platform_host geo2d::platform_kernel
         geo2d::platform_nodestore geo2d::platform_mfc
  PRIVATE $<BUILD_INTERFACE:geo2d::mfc_module>)
if(WIN32)
  include(Geo2DWindowsLibrary)
else()
  # Unresolved symbols are a build error, not a failure when the host loads
  # it; the version script keeps every symbol outside the exported classes
  # local.
  target_link_options(geo2d_layer_tree PRIVATE -Wl,--no-undefined
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/plugin/Geo2DLayerTree.map)
  set_property(TARGET geo2d_layer_tree APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/plugin/Geo2DLayerTree.map)
endif()

# ---------------------------------------------------------------- package

# What another module needs to build against the library and run it: the
# library, the public headers of the exported classes and the module entry
# points, the host interfaces, the platform libraries, the per-module MFC
# support and the resource compiler for a module's own dialogs, the hosts
# (geo2d-shell, geo2d-validate) to run the module in, an export set for
# find_package with the helper geo2d_add_module, and a pkg-config file.
include(CMakePackageConfigHelpers)
set(GEO2D_PACKAGE_DIR lib/cmake/Geo2DLayerTree)
set(GEO2D_PACKAGE_LIBRARIES host_interfaces platform_kernel platform_host platform_nodestore platform_mfc mfc_module)
set(GEO2D_PACKAGE_TARGETS geo2d_layer_tree)
# In a cross build the resource compiler is the build machine's, imported:
# it is not part of the package for the target machine.
if(NOT CMAKE_CROSSCOMPILING)
  list(APPEND GEO2D_PACKAGE_TARGETS geo2d_rc)
  set_target_properties(geo2d_rc PROPERTIES EXPORT_NAME rc)
endif()
foreach(target ${GEO2D_PACKAGE_LIBRARIES})
  set_target_properties(geo2d_${target} PROPERTIES EXPORT_NAME ${target})
  list(APPEND GEO2D_PACKAGE_TARGETS geo2d_${target})
endforeach()
add_executable(geo2d::rc ALIAS geo2d_rc)
# The shared libraries find each other in the folder they are installed in.
foreach(target geo2d_layer_tree geo2d_platform_kernel geo2d_platform_host geo2d_platform_nodestore geo2d_platform_mfc)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
endforeach()
# A module's texts are code page 936 bytes at run time, like the library's:
# whoever compiles against the library compiles with that execution
# character set (clang has none; geo2d_add_module refuses it by name).
target_compile_options(geo2d_layer_tree INTERFACE
  $<$<CXX_COMPILER_ID:GNU>:-finput-charset=UTF-8 -fexec-charset=CP936>
  $<$<CXX_COMPILER_ID:MSVC>:/source-charset:utf-8 /execution-charset:.936>)
install(TARGETS ${GEO2D_PACKAGE_TARGETS}
  EXPORT Geo2DLayerTreeTargets
  LIBRARY DESTINATION lib COMPONENT Geo2DLayerTree
  ARCHIVE DESTINATION lib COMPONENT Geo2DLayerTree
  RUNTIME DESTINATION bin COMPONENT Geo2DLayerTree)
install(FILES plugin/Geo2DExport.h plugin/Geo2DConstants.h plugin/Geo2DLayerRootFactory.h plugin/Geo2DModule.h
  DESTINATION include/geo2d/plugin COMPONENT Geo2DLayerTree)
install(FILES layers/Geo2DBaseLayer.h layers/Geo2DLayerRoot.h
  DESTINATION include/geo2d/layers COMPONENT Geo2DLayerTree)
install(FILES elements/Geo2DBaseElement.h
  DESTINATION include/geo2d/elements COMPONENT Geo2DLayerTree)
install(DIRECTORY host_interfaces/ DESTINATION include/geo2d/host_interfaces
  COMPONENT Geo2DLayerTree FILES_MATCHING PATTERN "*.h")
# What the tables the resource compiler writes include.
install(FILES platform/mfc/ResourceTable.h DESTINATION include/geo2d/platform/mfc COMPONENT Geo2DLayerTree)
install(EXPORT Geo2DLayerTreeTargets NAMESPACE geo2d:: DESTINATION ${GEO2D_PACKAGE_DIR}
  COMPONENT Geo2DLayerTree)
file(WRITE "${CMAKE_BINARY_DIR}/package/Geo2DLayerTreeConfig.cmake"
  "# Imports geo2d::layer_tree, the platform it is built on, geo2d::mfc_module,\n"
  "# the resource compiler geo2d::rc, the hosts geo2d::shell and\n"
  "# geo2d::validate, and the helper geo2d_add_module.\n"
  "include(\"\${CMAKE_CURRENT_LIST_DIR}/Geo2DLayerTreeTargets.cmake\")\n"
  "get_filename_component(_geo2d_prefix \"\${CMAKE_CURRENT_LIST_DIR}/../../..\" ABSOLUTE)\n"
  "set(GEO2D_RESOURCE_TABLE_HEADER \"\${_geo2d_prefix}/include/geo2d/platform/mfc/ResourceTable.h\")\n"
  "# A module's own dialogs go through the toolchain's resource compiler too.\n"
  "if(WIN32 AND NOT CMAKE_RC_COMPILER_LOADED)\n"
  "  enable_language(RC)\n"
  "endif()\n"
  "include(\"\${CMAKE_CURRENT_LIST_DIR}/Geo2DPackageRc.cmake\")\n"
  "unset(_geo2d_prefix)\n"
  "include(\"\${CMAKE_CURRENT_LIST_DIR}/Geo2DModule.cmake\")\n")
write_basic_package_version_file("${CMAKE_BINARY_DIR}/package/Geo2DLayerTreeConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_BINARY_DIR}/package/Geo2DLayerTreeConfig.cmake"
  "${CMAKE_BINARY_DIR}/package/Geo2DLayerTreeConfigVersion.cmake"
  "${CMAKE_SOURCE_DIR}/cmake/Geo2DModule.cmake"
  "${CMAKE_SOURCE_DIR}/cmake/Geo2DPackageRc.cmake"
  DESTINATION ${GEO2D_PACKAGE_DIR} COMPONENT Geo2DLayerTree)
# The Windows package's resource compiler: built for Windows, for module
# builds on Windows, and its sources, for cross builds, which build it for
# their own build machine (Geo2DPackageRc.cmake says why).
if(CMAKE_CROSSCOMPILING AND WIN32)
  add_executable(geo2d_rc_for_windows ${CMAKE_SOURCE_DIR}/platform/mfc/resource_compiler/main.cpp)
  geo2d_target_defaults(geo2d_rc_for_windows)
  target_link_libraries(geo2d_rc_for_windows PRIVATE geo2d_rc_core)
  set_target_properties(geo2d_rc_for_windows PROPERTIES OUTPUT_NAME geo2d_rc)
  install(TARGETS geo2d_rc_for_windows RUNTIME DESTINATION bin COMPONENT Geo2DLayerTree)
  set(rc_sources platform/mfc/resource_compiler)
  install(FILES ${rc_sources}/CMakeLists.txt ${rc_sources}/RcCompiler.cpp ${rc_sources}/RcCompiler.h ${rc_sources}/main.cpp
    DESTINATION share/geo2d/resource_compiler COMPONENT Geo2DLayerTree)
  install(FILES cmake/Geo2DBuildRules.cmake DESTINATION share/geo2d/resource_compiler/cmake COMPONENT Geo2DLayerTree)
endif()
# For builds that do not use CMake; relative to where the file lies, so the
# installation can be moved.
file(WRITE "${CMAKE_BINARY_DIR}/package/geo2d-layer-tree.pc"
  "prefix=\${pcfiledir}/../..\n"
  "includedir=\${prefix}/include/geo2d\n"
  "libdir=\${prefix}/lib\n\n"
  "Name: geo2d-layer-tree\n"
  "Description: The 2D layer tree library and its platform, for modules of layer and element types\n"
  "Version: ${PROJECT_VERSION}\n"
  "Cflags: -I\${includedir} -I\${includedir}/host_interfaces -finput-charset=UTF-8 -fexec-charset=CP936\n"
  "Libs: -L\${libdir} -Wl,-rpath,\${libdir} -lgeo2d_layer_tree -lgeo2d_mfc_module -lgeo2d_platform_host -lgeo2d_platform_kernel "
  "-lgeo2d_platform_nodestore -lgeo2d_platform_mfc\n")
install(FILES "${CMAKE_BINARY_DIR}/package/geo2d-layer-tree.pc" DESTINATION lib/pkgconfig COMPONENT Geo2DLayerTree)
include(Geo2DModule)

# ---------------------------------------------------------------- tests

if(GEO2D_BUILD_TESTS)
  geo2d_add_gtest(geo2d_layer_tree_test
    SOURCES ${GEO2D_LIBRARY_TESTS} ${CMAKE_SOURCE_DIR}/plugin/testing/FailingAllocator.cpp
    LIBRARIES geo2d_layer_tree_objects geo2d::test_system)
  # It holds the library's objects itself: on Windows their classes are its
  # own, not imported from the DLL.
  target_compile_definitions(geo2d_layer_tree_test PRIVATE GEO2D_LAYER_TREE_BUILDING)
  add_subdirectory(${CMAKE_SOURCE_DIR}/plugin/module_load ${CMAKE_BINARY_DIR}/plugin/module_load)
  add_subdirectory(${CMAKE_SOURCE_DIR}/plugin/package_test ${CMAKE_BINARY_DIR}/plugin/package_test)
endif()
