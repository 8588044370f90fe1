# The Windows package: what `cmake --install` adds so that the installed
# folder runs on a machine with nothing else installed (the compiler's
# runtime DLLs beside the programs), and the per-user NSIS installer and the
# ZIP that `cmake --build build/windows --target package` makes of it
# (cmake/windows/NSIS.template.in is the installer's script). The version
# is the project's, from project() alone.
if(NOT WIN32)
  return()
endif()

# The runtime DLLs the programs and DLLs link, asked of the compiler itself
# so that the package holds the copies they were built against.
set(GEO2D_RUNTIME_DLLS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
if(MINGW)
  foreach(dll ${GEO2D_RUNTIME_DLLS})
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
      OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is (it answered \"${dll_path}\")")
    endif()
    install(FILES "${dll_path}" DESTINATION bin COMPONENT Geo2DLayerTree)
  endforeach()
endif()

set(CPACK_PACKAGE_NAME Geo2DLayerTree)
set(CPACK_PACKAGE_VENDOR "Geo2D")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "The 2D layer tree of a GIS workspace: a desktop program, its library and modules")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Geo2D Layer Tree")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Geo2DLayerTree")
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_MODULE_PATH "${CMAKE_SOURCE_DIR}/cmake/windows")
set(CPACK_NSIS_PACKAGE_NAME "Geo2D Layer Tree ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "Geo2D Layer Tree")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_EXECUTABLE makensis)
include(CPack)

if(GEO2D_BUILD_TESTS)
  add_subdirectory("${CMAKE_SOURCE_DIR}/windows_package" "${CMAKE_BINARY_DIR}/windows_package")
endif()
