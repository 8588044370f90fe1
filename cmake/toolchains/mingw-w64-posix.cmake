# Cross build for 64-bit Windows with mingw-w64 (posix threads), the test
# programs run by Wine. The emulator gets its own Wine prefix and locale
# under the build tree, so that a build never touches the user's ~/.wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GEO2D_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GEO2D_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GEO2D_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GEO2D_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GEO2D_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest, gtest_discover_tests and add_test(COMMAND <target>) run every
# Windows program through this wrapper: wine-run <state dir> <program> args.
# GEO2D_WINE_STATE lets a project built inside another's tests share that
# build's prefix rather than make one of its own.
if(NOT GEO2D_WINE_STATE)
  set(GEO2D_WINE_STATE "${CMAKE_BINARY_DIR}/wine")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../windows/wine-run;${GEO2D_WINE_STATE}")
