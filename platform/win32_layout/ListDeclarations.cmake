# Lists what our Win32 declarations declare, for the layout test: every
# object-like macro with a value, every typedef, every structure and each of
# its members, one line each, in the form the test's two translation units
# expand (one against the real headers, one against ours):
#   GEO2D_CONSTANT(name) inside #ifdef name, else GEO2D_MISSING(name)
#   GEO2D_TYPE(name)
#   GEO2D_STRUCT(name), GEO2D_MEMBER(struct, member)
#   GEO2D_FUNCTION_MACRO(name), for the samples of function-like macros
# Run as: cmake -DOUTPUT=<file> -DHEADERS=<h1;h2...> -P ListDeclarations.cmake
# Macros that name no value of the platform are left out: the export
# markers, and every macro of our own (GEO2D_ prefix: linkage, conventions).
set(not_values WINUSERAPI AFX_PLATFORM_API AFX_MODULE_LOCAL)
set(out "// Generated from our Win32 declarations by ListDeclarations.cmake.\n")
foreach(header ${HEADERS})
  file(READ "${header}" text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(in_struct "")
  foreach(line IN LISTS lines)
    if(in_struct)
      if(line MATCHES "^}")
        set(in_struct "")
      elseif(line MATCHES "^[ \t]+[A-Za-z_][A-Za-z0-9_ ]*[ \t*]+([A-Za-z_][A-Za-z0-9_]*)(\\[[^]]*\\])?<semicolon>")
        string(APPEND out "GEO2D_MEMBER(${in_struct}, ${CMAKE_MATCH_1})\n")
      endif()
    elseif(line MATCHES "^#define[ \t]+([A-Za-z_][A-Za-z0-9_]*)\\(")
      string(APPEND out "GEO2D_FUNCTION_MACRO(${CMAKE_MATCH_1})\n")
    elseif(line MATCHES "^#define[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+[^ \t]")
      set(name "${CMAKE_MATCH_1}")
      list(FIND not_values "${name}" skip)
      if(skip EQUAL -1 AND NOT name MATCHES "^GEO2D_")
        string(APPEND out "#ifdef ${name}\nGEO2D_CONSTANT(${name})\n#else\nGEO2D_MISSING(${name})\n#endif\n")
      endif()
    elseif(line MATCHES "^typedef[ \t].*[ \t*]([A-Za-z_][A-Za-z0-9_]*)<semicolon>")
      string(APPEND out "GEO2D_TYPE(${CMAKE_MATCH_1})\n")
    elseif(line MATCHES "^struct[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*{")
      set(in_struct "${CMAKE_MATCH_1}")
      string(APPEND out "GEO2D_STRUCT(${in_struct})\n")
    endif()
  endforeach()
endforeach()
# Rewritten only when it changes, so the test is rebuilt only then.
file(WRITE "${OUTPUT}.new" "${out}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
