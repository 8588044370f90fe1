# The Windows build: cross-built with mingw-w64 (cmake/toolchains) and tested
# under Wine. What differs from the Linux build is decided here:
# - every program and DLL is written to one folder, bin/, where Windows
#   finds the DLLs a program needs;
# - GoogleTest is built from Debian's sources, for the target;
# - programs that generate sources (geo2d_rc) are built for the build
#   machine by a nested native build (Geo2DHostTools.cmake);
# - the runtime's own DLLs (libstdc++, libgcc, winpthread) are linked
#   dynamically and found by the Wine wrapper, as on a host with them
#   installed beside the program.
if(NOT WIN32)
  return()
endif()

enable_language(RC)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")

set(GEO2D_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH
  "GoogleTest's sources, built for the target in the Windows build")

# geo2d_windows_googletest(): the GTest::gtest, GTest::gtest_main and
# GTest::gmock targets, built from sources with the target compiler.
macro(geo2d_windows_googletest)
  if(NOT EXISTS "${GEO2D_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest sources not found in ${GEO2D_GOOGLETEST_SOURCE_DIR} (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory("${GEO2D_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  include(GoogleTest)
endmacro()

include(Geo2DHostTools)

# The Wine prefix and locale the test programs run in, made now rather than
# by the first test, so that no test's time limit pays for it.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 geo2d_wine_run)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 1 geo2d_wine_state)
  execute_process(COMMAND "${geo2d_wine_run}" "${geo2d_wine_state}" --prepare RESULT_VARIABLE geo2d_wine_ready)
  if(NOT geo2d_wine_ready EQUAL 0)
    message(FATAL_ERROR "Wine could not be prepared in ${geo2d_wine_state}")
  endif()
endif()
