# Configures the consumer project with clang against the installed package
# and checks that geo2d_add_module refuses it with its reason.
# -DPREFIX=<install prefix> -DCLANG=<clang++> -DSOURCE=<project> -DWORK=<scratch folder>
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DCMAKE_CXX_COMPILER=${CLANG}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "the project configured with clang:\n${out}")
endif()
# CMake wraps its messages: compare with the blanks folded.
string(REGEX REPLACE "[ \n]+" " " err "${err}")
if(NOT err MATCHES "geo2d_add_module\\(geo2d_consumer_module\\): Clang cannot build a module of the layer tree: it knows no execution character set but UTF-8")
  message(FATAL_ERROR "unexpected refusal:\n${err}")
endif()
