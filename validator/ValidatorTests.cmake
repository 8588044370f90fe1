# geo2d-validate end to end: the example module passes every check, and each
# broken module is caught by the check meant for it.
# The child processes of the shell's tests, for either platform.
if(WIN32)
  set(GEO2D_VALIDATE_PROCESS_SOURCE ${CMAKE_SOURCE_DIR}/shell/testing/ShellProcessWindows.cpp)
else()
  set(GEO2D_VALIDATE_PROCESS_SOURCE ${CMAKE_SOURCE_DIR}/shell/testing/ShellProcessPosix.cpp)
endif()
# Each validation starts a child per check and type, which under Wine takes
# a moment each: the tests get more time than the usual limit.
geo2d_add_gtest(geo2d_validate_test
  SOURCES ModuleChecks_test.cpp ${CMAKE_SOURCE_DIR}/shell/testing/ShellProcess.cpp ${GEO2D_VALIDATE_PROCESS_SOURCE}
  LIBRARIES geo2d::host_interfaces geo2d::platform_threads
  TEST_PROPERTIES TIMEOUT 900)
target_include_directories(geo2d_validate_test PRIVATE ${CMAKE_SOURCE_DIR}/shell)
target_compile_definitions(geo2d_validate_test PRIVATE
  GEO2D_SHELL_BINARY="$<TARGET_FILE:geo2d-validate>"
  GEO2D_EXAMPLES_MODULE_FILE="$<TARGET_FILE:geo2d_examples>"
  GEO2D_BROKEN_MODULE_DIR="$<TARGET_FILE_DIR:geo2d_broken_throwing_hook>")
add_dependencies(geo2d_validate_test geo2d-validate geo2d_examples ${GEO2D_BROKEN_MODULES})
