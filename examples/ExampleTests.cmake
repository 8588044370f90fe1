# The example module's own tests, written on the test kit (geo2d::testkit)
# and GoogleTest: what a module author's tests look like. Included by the
# layer tree's build, and by examples/CMakeLists.txt when the folder is
# configured on its own against an installed package.
add_executable(geo2d_examples_test ${CMAKE_CURRENT_LIST_DIR}/ExampleModule_test.cpp)
target_link_libraries(geo2d_examples_test PRIVATE geo2d::testkit GTest::gtest GTest::gtest_main)
target_compile_definitions(geo2d_examples_test PRIVATE GEO2D_EXAMPLES_MODULE="$<TARGET_FILE:geo2d_examples>")
add_dependencies(geo2d_examples_test geo2d_examples)
gtest_discover_tests(geo2d_examples_test DISCOVERY_MODE PRE_TEST)
