# Finding what the build needs from the system: a package that is missing
# stops the configuration at once, naming the Debian package that provides
# it, rather than leaving a target undefined for the build to fail on later.

# geo2d_require_package(<Package> <debian-package> [<how to do without it>])
# finds <Package> with find_package; a macro, so that what the find module
# sets (GTest_FOUND, imported targets) is seen where it is called.
macro(geo2d_require_package geo2d_package geo2d_debian)
  find_package(${geo2d_package})
  if(NOT ${geo2d_package}_FOUND)
    set(geo2d_without "${ARGN}")
    if(geo2d_without)
      set(geo2d_without " (or ${geo2d_without})")
    endif()
    message(FATAL_ERROR "${geo2d_package} was not found: install the Debian package ${geo2d_debian}"
                        " (apt-get install ${geo2d_debian})${geo2d_without}")
  endif()
endmacro()
