# Configures the project in a scratch folder of its own, as a person who
# asked for less (or lacks a package) would, and checks how that ends.
# Run with cmake -P; variables:
#   SOURCE, BINARY, GENERATOR  the project, the scratch folder, the generator
#   COMPILER                   the C++ compiler of the build that runs the check
#   OPTIONS                    the -D options, ','-separated
#   EXPECT                     "shell": configures and defines geo2d-shell;
#                              any other text: the configuration fails saying it
string(REPLACE "," ";" OPTIONS "${OPTIONS}")
file(REMOVE_RECURSE "${BINARY}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BINARY}" -G "${GENERATOR}"
          "-DCMAKE_CXX_COMPILER=${COMPILER}" ${OPTIONS}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(said "${out}${err}")
if(EXPECT STREQUAL "shell")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the configuration failed:\n${said}")
  endif()
  file(READ "${BINARY}/build.ninja" rules)
  if(NOT rules MATCHES "build shell/geo2d-shell:")
    message(FATAL_ERROR "the configuration defines no geo2d-shell:\n${said}")
  endif()
else()
  if(status EQUAL 0)
    message(FATAL_ERROR "the configuration went through; it should have stopped with \"${EXPECT}\":\n${said}")
  endif()
  string(FIND "${said}" "${EXPECT}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the configuration failed without \"${EXPECT}\":\n${said}")
  endif()
endif()
file(REMOVE_RECURSE "${BINARY}")
