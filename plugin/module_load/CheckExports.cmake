# Fails unless every dynamic symbol the library defines belongs to one of the
# exported classes, and the factory's constructor and descriptor record are
# among them. Run as: cmake -DNM=<nm> -DLIBRARY=<.so> -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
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
