# Which SQLite the build links, decided once for the whole tree: the
# system's (Debian's libsqlite3-dev) where there is one, else the vendored
# amalgamation (third_party/sqlite3). The Windows build always takes the
# vendored one: there is no SQLite for mingw-w64 to find. Either way the
# target is SQLite::SQLite3, and find_package(SQLite3) anywhere below finds
# this one (cmake/FindSQLite3.cmake).
if(WIN32)
  set(geo2d_sqlite_default ON)
else()
  set(geo2d_sqlite_default OFF)
endif()
option(GEO2D_VENDORED_SQLITE "Build SQLite from third_party/sqlite3 rather than use the system's" ${geo2d_sqlite_default})
unset(geo2d_sqlite_default)

if(NOT GEO2D_VENDORED_SQLITE)
  find_package(SQLite3)
endif()
if(NOT TARGET SQLite::SQLite3)
  add_subdirectory(${PROJECT_SOURCE_DIR}/third_party/sqlite3 ${PROJECT_BINARY_DIR}/third_party/sqlite3)
  message(STATUS "SQLite ${SQLite3_VERSION}: built from third_party/sqlite3")
endif()
