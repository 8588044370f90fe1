# The resource compiler geo2d::rc for a project that found the installed
# package, where the package's export set has none: the Windows package,
# whose programs are built for Windows. geo2d_rc runs during the build, so
# it must be a program of the build machine:
# - GEO2D_RC_EXECUTABLE, when set, names one (a geo2d_rc built before);
# - a native Windows build runs the package's own bin/geo2d_rc.exe;
# - a cross build (mingw-w64 on Linux, say) cannot run that, and a Linux
#   binary shipped in a Windows package would fit one Linux only, so the
#   package ships the compiler's sources (share/geo2d/resource_compiler) and
#   the project builds them once with the build machine's compiler, as the
#   layer tree's own cross build does.
# Included by Geo2DLayerTreeConfig.cmake with _geo2d_prefix set.
include_guard(GLOBAL)
if(TARGET geo2d::rc)
  return()
endif()

set(GEO2D_RC_EXECUTABLE "" CACHE FILEPATH "A geo2d_rc for the build machine; empty to use or build the package's")
add_executable(geo2d::rc IMPORTED GLOBAL)
if(GEO2D_RC_EXECUTABLE)
  set_target_properties(geo2d::rc PROPERTIES IMPORTED_LOCATION "${GEO2D_RC_EXECUTABLE}")
elseif(NOT CMAKE_CROSSCOMPILING AND EXISTS "${_geo2d_prefix}/bin/geo2d_rc.exe")
  set_target_properties(geo2d::rc PROPERTIES IMPORTED_LOCATION "${_geo2d_prefix}/bin/geo2d_rc.exe")
else()
  include(ExternalProject)
  set(_geo2d_rc_dir "${CMAKE_BINARY_DIR}/geo2d_rc")
  find_program(GEO2D_RC_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  ExternalProject_Add(geo2d_rc_build
    SOURCE_DIR "${_geo2d_prefix}/share/geo2d/resource_compiler"
    BINARY_DIR "${_geo2d_rc_dir}"
    CMAKE_ARGS
      -DCMAKE_CXX_COMPILER=${GEO2D_RC_HOST_CXX}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_MODULE_PATH=${_geo2d_prefix}/share/geo2d/resource_compiler/cmake
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${_geo2d_rc_dir}/geo2d_rc"
    USES_TERMINAL_BUILD OFF)
  set_target_properties(geo2d::rc PROPERTIES IMPORTED_LOCATION "${_geo2d_rc_dir}/geo2d_rc")
  add_dependencies(geo2d::rc geo2d_rc_build)
  unset(_geo2d_rc_dir)
endif()
