# Runs the walk-through of docs/module-guide.md on the files in roads/:
# configure against the installed package, build, run the module's tests,
# validate the module and run it in the installed shell by its bare name.
# -DPREFIX=<install prefix> -DSOURCE=<this folder>/roads -DWORK=<scratch>
# -DEXTRA_FLAGS=<compile and link flags the build must share (sanitizers)>
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(COPY "${SOURCE}/" DESTINATION "${WORK}")
run(${CMAKE_COMMAND} -S . -B build "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}"
    "-DCMAKE_MODULE_LINKER_FLAGS=${EXTRA_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
run(${CMAKE_COMMAND} --build build)
run(${CMAKE_CTEST_COMMAND} --test-dir build --output-on-failure)
run("${PREFIX}/bin/geo2d-validate" build/libroads.so)
file(WRITE "${WORK}/session.txt" "pick / 创建数据层\nclick 1\ntype Main\nok\npick /Main 关联数据\nstore /Main\n")
execute_process(COMMAND "${PREFIX}/bin/geo2d-shell" --memory --quiet --no-examples --module roads --script ../session.txt
                WORKING_DIRECTORY "${WORK}/build" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "value  \"Surface\" = \"asphalt\"")
  message(FATAL_ERROR "the shell with the walk-through's module (${status}):\n${out}\n${err}")
endif()
