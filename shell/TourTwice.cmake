# Takes the tour of docs/shell.md as a person would, twice in the same
# folder: the start command as the page writes it (with the shell of this
# build in place of build/plain's) and the page's lines on its standard
# input. Both runs must succeed from a fresh workspace, so that the tour can
# be taken again.
# -DDOC=<docs/shell.md> -DSHELL=<geo2d-shell> -DWORK=<scratch folder>
file(READ "${DOC}" text)
string(FIND "${text}" "\n## A short tour\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${DOC} has no section \"A short tour\"")
endif()
string(SUBSTRING "${text}" ${start} -1 section)
string(SUBSTRING "${section}" 1 -1 section)
string(FIND "${section}" "\n## " end)
string(SUBSTRING "${section}" 0 ${end} section)

if(NOT section MATCHES "\n    (rm -f [^\n]*)\n")
  message(FATAL_ERROR "the tour has no start command that removes its workspace first")
endif()
set(command "${CMAKE_MATCH_1}")
string(FIND "${section}" "${command}" at)
string(SUBSTRING "${section}" ${at} -1 rest)
string(FIND "${rest}" "\n\n    " at)
string(SUBSTRING "${rest}" ${at} -1 rest)
string(SUBSTRING "${rest}" 2 -1 rest)
string(FIND "${rest}" "\n\n" end)
string(SUBSTRING "${rest}" 0 ${end} lines)
string(REGEX REPLACE "(^|\n)    " "\\1" lines "${lines}")

string(REPLACE "build/plain/shell/geo2d-shell" "'${SHELL}'" run_command "${command}")
if(run_command STREQUAL command)
  message(FATAL_ERROR "the tour's start command does not run build/plain/shell/geo2d-shell: ${command}")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/tour.txt" "${lines}\n")
foreach(round first second)
  execute_process(COMMAND sh -c "${run_command}" INPUT_FILE "${WORK}/tour.txt" WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "added #1 /Roads" OR NOT err STREQUAL "")
    message(FATAL_ERROR "the tour's ${round} run (${status}) of\n${command}\nwith\n${lines}\n"
                        "printed:\n${out}\n${err}")
  endif()
endforeach()
