# Fails unless every symbol the library exports belongs to one of the
# exported classes, and the factory's constructor and descriptor record are
# among them. The exports are read from the ELF dynamic symbol table (nm -D)
# or from the PE export table of the DLL (objdump -p, names demangled):
#   cmake -DNM=<nm> -DLIBRARY=<.so> -P CheckExports.cmake
#   cmake -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -DLIBRARY=<.dll> -P CheckExports.cmake
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
  endif()
  # The names follow "[Ordinal/Name Pointer] Table", one "[ n] name" a line.
  string(FIND "${headers}" "[Ordinal/Name Pointer] Table" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${LIBRARY} has no export table")
  endif()
  string(SUBSTRING "${headers}" ${at} -1 table)
  string(REGEX MATCHALL "\n[ \t]*\\[ *[0-9]+\\] [^\n]+" entries "${table}")
  set(mangled)
  foreach(entry ${entries})
    string(REGEX REPLACE "^\n[ \t]*\\[ *[0-9]+\\] " "" name "${entry}")
    string(APPEND mangled "${name}\n")
  endforeach()
  # Written beside the test (its working folder), not beside the library.
  get_filename_component(listing "${LIBRARY}" NAME)
  set(listing "${CMAKE_CURRENT_BINARY_DIR}/${listing}.exports")
  file(WRITE "${listing}" "${mangled}")
  execute_process(COMMAND ${CXXFILT} INPUT_FILE "${listing}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CXXFILT} failed")
  endif()
else()
  execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
  endif()
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(stray)
foreach(line ${lines})
  string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
  if(name AND NOT name MATCHES "VESK::CGeo2D(BaseLayer|LayerRoot|LayerRootFactory|BaseElement)[:( ]|VESK::CGeo2D(BaseLayer|LayerRoot|LayerRootFactory|BaseElement)$")
    list(APPEND stray "${name}")
  endif()
endforeach()
if(stray)
  list(JOIN stray "\n  " listed)
  message(FATAL_ERROR "symbols exported beyond the library's classes:\n  ${listed}")
endif()
foreach(required
    "VESK::CGeo2DLayerRootFactory::CGeo2DLayerRootFactory("
    "VESK::CGeo2DLayerRootFactory::fLayerFunc"
    "vtable for VESK::CGeo2DBaseLayer"
    "typeinfo for VESK::CGeo2DBaseElement")
  string(FIND "${symbols}" "${required}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not exported: ${required}")
  endif()
endforeach()
