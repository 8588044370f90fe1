# The shell's end-to-end tests: they run the real geo2d-shell binary on
# scripts and look at what it prints and at the workspace file it leaves.
# On Windows too, through CreateProcessW; a test source says where the two
# platforms differ.
find_package(SQLite3 REQUIRED)
if(WIN32)
  set(GEO2D_SHELL_PROCESS_SOURCES testing/ShellProcess.cpp testing/ShellProcessWindows.cpp)
else()
  set(GEO2D_SHELL_PROCESS_SOURCES testing/ShellProcess.cpp testing/ShellProcessPosix.cpp)
endif()
geo2d_add_gtest(geo2d_shell_e2e_test
  SOURCES
    ${GEO2D_SHELL_PROCESS_SOURCES}
    ShellEndToEnd_test.cpp
    ShellWorkspaceFile_test.cpp
    ShellSiblingNames_test.cpp
    ShellMove_test.cpp
  LIBRARIES SQLite::SQLite3 geo2d::test_system)
target_include_directories(geo2d_shell_e2e_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# The shell at a real console, typed into as a person does: Windows only,
# alone on the display, since the console's window takes the activation.
if(WIN32)
  geo2d_add_gtest(geo2d_shell_console_test
    SOURCES ${GEO2D_SHELL_PROCESS_SOURCES} ShellConsole_test.cpp
    LIBRARIES geo2d::test_system
    TEST_PROPERTIES RUN_SERIAL TRUE)
  target_include_directories(geo2d_shell_console_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(geo2d_shell_console_test PRIVATE GEO2D_SHELL_BINARY="$<TARGET_FILE:geo2d-shell>")
  add_dependencies(geo2d_shell_console_test geo2d-shell geo2d_examples)
endif()
target_compile_definitions(geo2d_shell_e2e_test PRIVATE GEO2D_SHELL_BINARY="$<TARGET_FILE:geo2d-shell>")
add_dependencies(geo2d_shell_e2e_test geo2d-shell)

# The session and its printers, tested without the binary; the session runs
# on a real host with the example module loaded beside it. The boundary's
# test fails allocations anywhere in the process through a replaced
# operator new, which on Windows replaces the program's own and not the
# DLLs' (the library's, the modules'): it runs on Linux only.
set(GEO2D_SHELL_SESSION_TESTS TreePrinter_test.cpp)
if(TARGET geo2d_examples)
  list(APPEND GEO2D_SHELL_SESSION_TESTS Session_test.cpp SessionUndo_test.cpp SessionUndoChecks_test.cpp)
  if(NOT WIN32)
    list(APPEND GEO2D_SHELL_SESSION_TESTS ShellBoundary_test.cpp ${CMAKE_SOURCE_DIR}/plugin/testing/FailingAllocator.cpp)
  endif()
endif()
geo2d_add_gtest(geo2d_shell_session_test
  SOURCES ${GEO2D_SHELL_SESSION_TESTS}
  LIBRARIES geo2d_shell_session geo2d::mfc_module geo2d::test_system SQLite::SQLite3)
if(TARGET geo2d_examples)
  target_compile_definitions(geo2d_shell_session_test PRIVATE GEO2D_EXAMPLES_MODULE="$<TARGET_FILE:geo2d_examples>")
  add_dependencies(geo2d_shell_session_test geo2d_examples)
endif()

# The example module built as another team's project against the installed
# package, then loaded by the shell. A cross build tries the same with the
# module guide's walk-through (plugin/package_test).
if(TARGET geo2d_examples AND NOT CMAKE_CROSSCOMPILING)
  set(GEO2D_CONSUMER_FLAGS "")
  if(GEO2D_SANITIZE)
    set(GEO2D_CONSUMER_FLAGS "-fsanitize=address,undefined -fno-sanitize-recover=all")
  endif()
  add_test(NAME geo2d_examples_as_consumer
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${CMAKE_BINARY_DIR}
      -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/examples
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/examples-consumer
      -DSHELL=$<TARGET_FILE:geo2d-shell>
      "-DEXTRA_FLAGS=${GEO2D_CONSUMER_FLAGS}"
      -P ${CMAKE_SOURCE_DIR}/examples/ConsumerBuild.cmake)
  set_tests_properties(geo2d_examples_as_consumer PROPERTIES TIMEOUT 300)

  # The installed shell finds modules by their bare names.
  add_test(NAME geo2d_shell_finds_installed_modules
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${CMAKE_BINARY_DIR}
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/installed-modules
      -P ${CMAKE_CURRENT_SOURCE_DIR}/InstalledModules.cmake)
  set_tests_properties(geo2d_shell_finds_installed_modules PROPERTIES TIMEOUT 300)

  # The shell page's tour, as written there, taken twice in one folder.
  add_test(NAME geo2d_shell_tour_runs_twice
    COMMAND ${CMAKE_COMMAND}
      -DDOC=${CMAKE_SOURCE_DIR}/docs/shell.md
      -DSHELL=$<TARGET_FILE:geo2d-shell>
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/tour
      -P ${CMAKE_CURRENT_SOURCE_DIR}/TourTwice.cmake)
endif()

# Modules refused at load and modules whose hooks throw: the shell's module
# register and its boundary, on the deliberately broken modules.
if(TARGET geo2d_examples)
  target_sources(geo2d_shell_e2e_test PRIVATE ShellModules_test.cpp)
  target_compile_definitions(geo2d_shell_e2e_test PRIVATE
    GEO2D_BROKEN_MODULE_DIR="$<TARGET_FILE_DIR:geo2d_broken_throwing_hook>"
    GEO2D_EXAMPLES_MODULE_FILE="$<TARGET_FILE:geo2d_examples>")
  add_dependencies(geo2d_shell_e2e_test geo2d_broken_duplicate_guid geo2d_broken_root_guid
    geo2d_broken_malformed_guid geo2d_broken_throwing_attach geo2d_broken_throwing_hook
    geo2d_broken_missing_export geo2d_broken_wrong_version)
endif()
