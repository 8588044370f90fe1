# Which xxHash header the build uses, decided once for the whole tree: the
# system's (Debian's libxxhash-dev) where there is one, else the vendored
# copy of it (third_party/xxhash). The Windows build always takes the
# vendored one. Either way the target is xxHash::xxhash, a header used
# whole (XXH_INLINE_ALL), so that no program gains a library to ship.
if(WIN32)
  set(geo2d_xxhash_default ON)
else()
  set(geo2d_xxhash_default OFF)
endif()
option(GEO2D_VENDORED_XXHASH "Use the xxHash header of third_party/xxhash rather than the system's" ${geo2d_xxhash_default})
unset(geo2d_xxhash_default)

if(NOT GEO2D_VENDORED_XXHASH)
  find_path(GEO2D_XXHASH_INCLUDE_DIR xxhash.h)
  if(GEO2D_XXHASH_INCLUDE_DIR)
    add_library(xxHash::xxhash INTERFACE IMPORTED)
    set_target_properties(xxHash::xxhash PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${GEO2D_XXHASH_INCLUDE_DIR}")
    message(STATUS "xxHash: the system's header in ${GEO2D_XXHASH_INCLUDE_DIR}")
  endif()
endif()
if(NOT TARGET xxHash::xxhash)
  add_subdirectory(${PROJECT_SOURCE_DIR}/third_party/xxhash ${PROJECT_BINARY_DIR}/third_party/xxhash)
  message(STATUS "xxHash: the header of third_party/xxhash")
endif()
