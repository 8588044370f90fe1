# Where the vendored SQLite amalgamation comes from, and the SHA-256 of each
# file, which the build checks at configure time (CMakeLists.txt here).
# The files are deps/sqlite3/sqlite3.c and sqlite3.h as the npm package
# below ships them (its own patches, deps/patches, already applied); SQLite
# itself is in the public domain. Written by
#   tools/update-sqlite-amalgamation 13.2.0
# which is also how to refresh them: never edit these files by hand.
set(GEO2D_SQLITE_PACKAGE "better-sqlite3")
set(GEO2D_SQLITE_PACKAGE_VERSION "13.2.0")
set(GEO2D_SQLITE_VERSION "3.54.1")
set(GEO2D_SQLITE_SOURCE_ID "2026-10-16 14:45:20 555e07ef33f69a0957d24d8e555b702464a131d6f1607f4c3c1e4551e8e6ca76")
set(GEO2D_SQLITE_SHA256_sqlite3.c "75a4760a7b9727a4c4c877aec92eacf39e52a8f2921ce00bd33be6d3a8e8e254")
set(GEO2D_SQLITE_SHA256_sqlite3.h "d6c84557261893439b341d2e6c35187ae3ea24fbfd843ad94616f72d89242b8c")
