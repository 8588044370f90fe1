# The shell's end-to-end tests: they run the real geo2d-shell binary on
# scripts and look at what it prints and at the workspace file it leaves.
find_package(SQLite3 REQUIRED)
geo2d_add_gtest(geo2d_shell_e2e_test
  SOURCES
    testing/ShellProcess.cpp
    ShellEndToEnd_test.cpp
    ShellWorkspaceFile_test.cpp
  LIBRARIES SQLite::SQLite3)
target_include_directories(geo2d_shell_e2e_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(geo2d_shell_e2e_test PRIVATE GEO2D_SHELL_BINARY="$<TARGET_FILE:geo2d-shell>")
add_dependencies(geo2d_shell_e2e_test geo2d-shell)

# The host-side pieces of the shell, tested without the binary.
geo2d_add_gtest(geo2d_shell_host_test
  SOURCES ObjectIndex_test.cpp
  LIBRARIES geo2d_shell_host)
