# find_package(SQLite3) in this project: once cmake/Geo2DSQLite.cmake has
# chosen an SQLite, every later search finds that one, so that a part of the
# build that asks for SQLite3 links the same library on Linux and Windows.
# Before that, CMake's own search for the system's SQLite.
if(TARGET SQLite::SQLite3)
  set(SQLite3_FOUND TRUE)
  return()
endif()
include(${CMAKE_ROOT}/Modules/FindSQLite3.cmake)
