# Rules every target of our own follows: warnings are errors, and texts are
# code page 936 bytes at run time while the sources stay UTF-8. A clang
# build checks every lock: what a member's lock guards is stated in the code
# and read by clang's thread-safety analysis, whose findings are errors too.

option(GEO2D_SANITIZE_THREAD "Build everything with ThreadSanitizer" OFF)
if(GEO2D_SANITIZE AND GEO2D_SANITIZE_THREAD)
  message(FATAL_ERROR "GEO2D_SANITIZE and GEO2D_SANITIZE_THREAD exclude each other: configure two builds")
endif()
if(GEO2D_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(GEO2D_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

function(geo2d_target_defaults target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX /source-charset:utf-8 /execution-charset:.936)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wthread-safety)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP936)
  endif()
endfunction()

# geo2d_add_gtest(<name> SOURCES <files...> LIBRARIES <targets...>
#                 [TEST_PROPERTIES <property value>...])
# A GoogleTest executable registered with CTest, test by test; each test
# gets TEST_PROPERTIES besides its time limit, and the executable's name as
# its label, by which a preset runs the tests of some executables only.
function(geo2d_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;TEST_PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  geo2d_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest GTest::gtest_main)
  # Listing the tests starts the program; under Wine that takes a moment,
  # so a cross build lists them once, when the program is built, in
  # parallel with the rest of the build.
  set(discovery PRE_TEST)
  if(CMAKE_CROSSCOMPILING)
    set(discovery POST_BUILD)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE ${discovery} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300 LABELS ${name} ${ARG_TEST_PROPERTIES})
endfunction()
