# The shell itself, once everything it stands on is defined: the host core
# and, on Linux, readline.
set(GEO2D_SHELL_NEEDS geo2d::host_core geo2d::mfc_module)
set(GEO2D_SHELL_MISSING)
foreach(dependency ${GEO2D_SHELL_NEEDS})
  if(NOT TARGET ${dependency})
    list(APPEND GEO2D_SHELL_MISSING ${dependency})
  endif()
endforeach()
if(NOT WIN32)
  geo2d_require_package(Readline libreadline-dev)
endif()
if(GEO2D_SHELL_MISSING)
  message(WARNING "geo2d-shell not defined: missing ${GEO2D_SHELL_MISSING}")
  return()
endif()

# The terminal side of the host: printing the tree, menus, nodes and
# dialogs, answering dialogs from lines, and the session's command loop.
add_library(geo2d_shell_session STATIC
  TreePrinter.cpp
  DialogPrinter.cpp
  DialogAnswers.cpp
  ShellAnswerer.cpp
  Session.cpp
  UnshownReport.cpp
  LineSource.cpp)
geo2d_target_defaults(geo2d_shell_session)
target_include_directories(geo2d_shell_session PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(geo2d_shell_session PUBLIC geo2d_shell_text geo2d::host_core)
if(WIN32)
  target_sources(geo2d_shell_session PRIVATE TerminalSourceConsole.cpp ShellSystemWindows.cpp)
  target_link_libraries(geo2d_shell_session PUBLIC shell32)
else()
  target_sources(geo2d_shell_session PRIVATE TerminalSourceReadline.cpp ShellSystemPosix.cpp)
  target_link_libraries(geo2d_shell_session PUBLIC Readline::Readline)
endif()

add_executable(geo2d-shell main.cpp)
geo2d_target_defaults(geo2d-shell)
# The shell is a module of its own to the framework (its own module state).
target_link_libraries(geo2d-shell PRIVATE geo2d_shell_session geo2d::mfc_module)
# Installed with the package, for module authors to run their modules in.
set_target_properties(geo2d-shell PROPERTIES EXPORT_NAME shell INSTALL_RPATH "$ORIGIN/../lib")
install(TARGETS geo2d-shell EXPORT Geo2DLayerTreeTargets RUNTIME DESTINATION bin COMPONENT Geo2DLayerTree)

# The example module is loaded from beside the executable (on Windows every
# program and DLL of the build is in bin/ already).
if(TARGET geo2d_examples)
  if(NOT WIN32)
    set_target_properties(geo2d_examples PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_dependencies(geo2d-shell geo2d_examples)
endif()

if(GEO2D_BUILD_TESTS)
  include(${CMAKE_CURRENT_SOURCE_DIR}/ShellTests.cmake OPTIONAL)
endif()
if(GEO2D_BUILD_BENCHMARKS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/benchmark/CMakeLists.txt)
  add_subdirectory(benchmark)
endif()
