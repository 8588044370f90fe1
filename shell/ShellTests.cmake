# The shell's end-to-end tests: they run the real geo2d-shell binary on
# scripts and look at what it prints and at the workspace file it leaves.
find_package(SQLite3 REQUIRED)
geo2d_add_gtest(geo2d_shell_e2e_test
  SOURCES
    testing/ShellProcess.cpp
    ShellEndToEnd_test.cpp
    ShellWorkspaceFile_test.cpp
  LIBRARIES SQLite::SQLite3 geo2d::test_system)
target_include_directories(geo2d_shell_e2e_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(geo2d_shell_e2e_test PRIVATE GEO2D_SHELL_BINARY="$<TARGET_FILE:geo2d-shell>")
add_dependencies(geo2d_shell_e2e_test geo2d-shell)

# The session and its printers, tested without the binary; the session runs
# on a real host with the example module loaded beside it.
set(GEO2D_SHELL_SESSION_TESTS TreePrinter_test.cpp)
if(TARGET geo2d_examples)
  list(APPEND GEO2D_SHELL_SESSION_TESTS Session_test.cpp ShellBoundary_test.cpp SessionUndo_test.cpp
    SessionUndoChecks_test.cpp
    ${CMAKE_SOURCE_DIR}/plugin/testing/FailingAllocator.cpp)
endif()
geo2d_add_gtest(geo2d_shell_session_test
  SOURCES ${GEO2D_SHELL_SESSION_TESTS}
  LIBRARIES geo2d_shell_session geo2d::mfc_module geo2d::test_system SQLite::SQLite3)
if(TARGET geo2d_examples)
  target_compile_definitions(geo2d_shell_session_test PRIVATE GEO2D_EXAMPLES_MODULE="$<TARGET_FILE:geo2d_examples>")
  add_dependencies(geo2d_shell_session_test geo2d_examples)
endif()

# The example module built as another team's project against the installed
# package, then loaded by the shell.
if(TARGET geo2d_examples)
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
endif()

# Modules refused at load and modules whose hooks throw: the shell's module
# register and its boundary, on the deliberately broken modules.
if(TARGET geo2d_examples)
  target_sources(geo2d_shell_e2e_test PRIVATE ShellModules_test.cpp)
  target_compile_definitions(geo2d_shell_e2e_test PRIVATE
    GEO2D_BROKEN_MODULE_DIR="${CMAKE_BINARY_DIR}/validator/broken_modules"
    GEO2D_EXAMPLES_MODULE_FILE="$<TARGET_FILE:geo2d_examples>")
  add_dependencies(geo2d_shell_e2e_test geo2d_broken_duplicate_guid geo2d_broken_root_guid
    geo2d_broken_malformed_guid geo2d_broken_throwing_attach geo2d_broken_throwing_hook
    geo2d_broken_missing_export geo2d_broken_wrong_version)
endif()
