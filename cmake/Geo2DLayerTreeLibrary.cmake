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
