# The installed shell finds modules by their bare names: in lib/geo2d/modules
# of its own prefix, then in the folders of GEO2D_MODULE_PATH, and says where
# it looked for a name found nowhere. Run by CTest with cmake -P and these
# variables:
#   BUILD_DIR  the project's build tree (holding the install rules)
#   WORK_DIR   a scratch folder for the installation and a current folder
function(shell_run expected_status)
  execute_process(COMMAND "${WORK_DIR}/prefix/bin/geo2d-shell" ${ARGN}
    WORKING_DIRECTORY "${WORK_DIR}/elsewhere" INPUT_FILE "${WORK_DIR}/script.txt"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "geo2d-shell ${ARGN} ended with ${status}, not ${expected_status}:\n${out}\n${err}")
  endif()
  set(shell_output "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect text)
  string(FIND "${shell_output}" "${text}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "expected\n  ${text}\nin what the shell printed:\n${shell_output}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere" "${WORK_DIR}/listed")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --component Geo2DLayerTree --prefix "${WORK_DIR}/prefix"
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installation into ${WORK_DIR}/prefix failed (${status})")
endif()
set(modules "${WORK_DIR}/prefix/lib/geo2d/modules")
file(COPY_FILE "${modules}/libgeo2d_examples.so" "${modules}/libroads.so")
file(COPY_FILE "${modules}/libgeo2d_examples.so" "${WORK_DIR}/listed/librivers.so")
file(WRITE "${WORK_DIR}/script.txt" "modules\n")

shell_run(0 --memory --quiet --no-examples --module roads)
expect("  libroads.so  API version 1, 7 types  ${modules}/libroads.so\n")

set(ENV{GEO2D_MODULE_PATH} "${WORK_DIR}/missing:${WORK_DIR}/listed")
shell_run(0 --memory --quiet --no-examples --module rivers)
expect("  librivers.so  API version 1, 7 types  ${WORK_DIR}/listed/librivers.so\n")

shell_run(1 --memory --no-examples --module lakes)
expect("geo2d-shell: cannot find the module lakes (looked for ./lakes and ./liblakes.so in the current folder, "
       "then in ${modules}, then in ${WORK_DIR}/missing, then in ${WORK_DIR}/listed)\n")
message(STATUS "the installed shell finds modules in its prefix and on GEO2D_MODULE_PATH")
