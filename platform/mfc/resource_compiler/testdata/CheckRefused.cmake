# Runs the resource compiler on a script it must refuse and checks that it
# fails, names the file and line with the reason, and writes no table.
# -DRC=<compiler> -DSCRIPT=<rc> -DOUT=<cpp> -DEXPECTED=<regex>
file(REMOVE "${OUT}")
execute_process(
  COMMAND "${RC}" --table-header ResourceTable.h --output "${OUT}" "${SCRIPT}"
  RESULT_VARIABLE result
  ERROR_VARIABLE message)
if(result EQUAL 0)
  message(FATAL_ERROR "the compiler accepted ${SCRIPT}")
endif()
if(NOT message MATCHES "${EXPECTED}")
  message(FATAL_ERROR "unexpected message: ${message}")
endif()
if(EXISTS "${OUT}")
  message(FATAL_ERROR "a table was written for a refused script")
endif()
