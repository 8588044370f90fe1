# Builds the example module the way another team would, as a project of its
# own against the installed package, and runs the shell with that build of
# the module. Run by CTest with cmake -P and these variables:
#   BUILD_DIR   the project's build tree (holding the install rules)
#   SOURCE_DIR  this folder
#   WORK_DIR    a scratch folder for the install, the build and the workspace
#   SHELL       the geo2d-shell binary
#   EXTRA_FLAGS compile and link flags the consumer must share (sanitizers)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --component Geo2DLayerTree --prefix "${WORK_DIR}/prefix")
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G Ninja
    "-DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix" "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}"
    "-DCMAKE_MODULE_LINKER_FLAGS=${EXTRA_FLAGS}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build")

set(module "${WORK_DIR}/build/libgeo2d_examples.so")
file(WRITE "${WORK_DIR}/script.txt" "pick / 创建数据层\nclick 3\ntype Notes\nok\npick /Notes 添加节点\nclick 1\ntype t\nok\ntree\n")
run("${SHELL}" --memory --quiet --no-examples --module "${module}" --script "${WORK_DIR}/script.txt")
string(FIND "${run_output}" "└─ #1 Notes  [注记图层] visible\n   └─ • #2 t  [注记] visible\n" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the shell with the consumer-built module showed:\n${run_output}")
endif()
message(STATUS "the consumer-built example module works in the shell")
