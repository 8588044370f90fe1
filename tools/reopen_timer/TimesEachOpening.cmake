# Runs geo2d-reopen-timer (TIMER: the program, after the emulator of a cross
# build) on a workspace it makes in WORK, and checks that it succeeds and
# prints one time for each of the openings asked for.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${TIMER} "${WORK}/w.geo2d" --times 3
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "geo2d-reopen-timer failed (${status}): ${err}")
endif()
string(REGEX MATCHALL "[0-9]+\\.[0-9]+\r?\n" times "${out}")
list(LENGTH times count)
string(REGEX REPLACE "[0-9]+\\.[0-9]+\r?\n" "" rest "${out}")
if(NOT count EQUAL 3 OR NOT rest STREQUAL "")
  message(FATAL_ERROR "geo2d-reopen-timer printed not one time per opening:\n${out}")
endif()
execute_process(COMMAND ${TIMER} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "usage: geo2d-reopen-timer")
  message(FATAL_ERROR "geo2d-reopen-timer without a file did not say how it is used (${status}): ${err}")
endif()
