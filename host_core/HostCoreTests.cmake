# The host core's own tests: no front end, no terminal. Those that load the
# example module (and the deliberately broken modules of the validator's
# tests) run on a real host.
set(GEO2D_HOST_CORE_TESTS ObjectIndex_test.cpp HostBoundary_test.cpp ElfHeaders_test.cpp PeHeaders_test.cpp
  ModuleFolders_test.cpp)
if(TARGET geo2d_examples)
  list(APPEND GEO2D_HOST_CORE_TESTS WorkspaceHost_test.cpp ModuleRegistry_test.cpp CommandRunner_test.cpp SeveralPicks_test.cpp
    ModuleFileCheck_test.cpp UnshownObjects_test.cpp ObjectMove_test.cpp)
endif()
geo2d_add_gtest(geo2d_host_core_test
  SOURCES ${GEO2D_HOST_CORE_TESTS}
  LIBRARIES geo2d::host_core geo2d::mfc_module geo2d::test_system)
find_package(SQLite3 REQUIRED)
target_link_libraries(geo2d_host_core_test PRIVATE SQLite::SQLite3)
if(TARGET geo2d_examples)
  target_compile_definitions(geo2d_host_core_test PRIVATE GEO2D_EXAMPLES_MODULE="$<TARGET_FILE:geo2d_examples>"
    GEO2D_BROKEN_MODULE_DIR="$<TARGET_FILE_DIR:geo2d_broken_throwing_hook>")
  add_dependencies(geo2d_host_core_test geo2d_examples geo2d_broken_duplicate_guid geo2d_broken_throwing_attach
    geo2d_broken_throwing_hook geo2d_broken_wrong_version)
endif()
