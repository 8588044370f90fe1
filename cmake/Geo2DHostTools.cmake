# Programs that run during the build, built for the build machine when the
# build is a cross build: a nested native configure and build of their own
# folders, whose executables are imported under the usual target names, so
# that add_custom_command(COMMAND geo2d_rc ...) reads the same in both
# builds. In a native build the tools are ordinary targets.
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

include(ExternalProject)
set(GEO2D_HOST_TOOLS_DIR "${CMAKE_BINARY_DIR}/host_tools")
set(GEO2D_HOST_RC "${GEO2D_HOST_TOOLS_DIR}/geo2d_rc")

# The build machine's own compiler, not the toolchain's.
find_program(GEO2D_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
ExternalProject_Add(geo2d_host_tools
  SOURCE_DIR "${PROJECT_SOURCE_DIR}/platform/mfc/resource_compiler"
  BINARY_DIR "${GEO2D_HOST_TOOLS_DIR}"
  CMAKE_ARGS
    -DCMAKE_CXX_COMPILER=${GEO2D_HOST_CXX}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
  CMAKE_GENERATOR "${CMAKE_GENERATOR}"
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${GEO2D_HOST_RC}"
  USES_TERMINAL_BUILD OFF)

add_executable(geo2d_rc IMPORTED GLOBAL)
set_target_properties(geo2d_rc PROPERTIES IMPORTED_LOCATION "${GEO2D_HOST_RC}")
add_dependencies(geo2d_rc geo2d_host_tools)
