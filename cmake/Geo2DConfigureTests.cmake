# What the configuration does without the packages a person did not ask
# for, and how it stops when one the build needs is missing: each case
# configures the project afresh in a folder of its own.
if(WIN32 OR CMAKE_CROSSCOMPILING OR NOT CMAKE_GENERATOR STREQUAL "Ninja")
  return()
endif()

# Each case: name|what it should end with|its options, ','-separated.
set(geo2d_lean "-DGEO2D_BUILD_TESTS=OFF,-DGEO2D_BUILD_BENCHMARKS=OFF")
set(geo2d_configure_cases
  "WithoutTestLibraries|shell|${geo2d_lean},-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON,-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
  "WithoutGoogleTest|install the Debian package libgtest-dev|-DGEO2D_BUILD_BENCHMARKS=OFF,-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
  "WithoutGoogleBenchmark|install the Debian package libbenchmark-dev|-DGEO2D_BUILD_TESTS=OFF,-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
  "WithoutReadline|install the Debian package libreadline-dev|${geo2d_lean},-DCMAKE_DISABLE_FIND_PACKAGE_Readline=ON"
  "WithoutIconv|install the Debian package libc6-dev|${geo2d_lean},-DCMAKE_DISABLE_FIND_PACKAGE_Iconv=ON")
foreach(geo2d_case IN LISTS geo2d_configure_cases)
  string(REPLACE "|" ";" geo2d_case "${geo2d_case}")
  list(GET geo2d_case 0 geo2d_name)
  list(GET geo2d_case 1 geo2d_expect)
  list(GET geo2d_case 2 geo2d_options)
  add_test(NAME geo2d_configure_${geo2d_name}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DBINARY=${PROJECT_BINARY_DIR}/configure_${geo2d_name}
      -DGENERATOR=${CMAKE_GENERATOR} "-DEXPECT=${geo2d_expect}" "-DOPTIONS=${geo2d_options}"
      -DCOMPILER=${CMAKE_CXX_COMPILER} -P ${PROJECT_SOURCE_DIR}/cmake/ConfigureCheck.cmake)
endforeach()
