# Runs the walk-through of docs/module-guide.md on the files in roads/ for
# Windows, as a module author on Linux with mingw-w64 would: configure with
# the toolchain against the installed Windows package, build, run the
# module's tests on the installed test kit, validate the module with the
# installed geo2d-validate.exe, run it in the installed geo2d-shell.exe by
# its bare name, and open a workspace of its layers in the installed
# geo2d-desktop.exe with --module, whose tree another process reads as
# assistive tools do (geo2d_tree_reader), each under Wine.
# -DPREFIX=<install prefix> -DSOURCE=<this folder>/roads -DWORK=<scratch>
# -DTOOLCHAIN=<toolchain file> -DWINE_RUN=<cmake/windows/wine-run>
# -DWINE_STATE=<the build's Wine state folder> -DGTEST_SOURCE=<GoogleTest's sources>
# -DTREE_READER=<geo2d_tree_reader.exe>
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}/roads" RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(cross -G Ninja "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DGEO2D_WINE_STATE=${WINE_STATE}")
file(REMOVE_RECURSE "${WORK}/roads")
file(COPY "${SOURCE}/" DESTINATION "${WORK}/roads")

# GoogleTest for the module's tests, built for Windows once (Debian ships
# its sources only); kept between runs.
set(gtest "${WORK}/googletest-install")
if(NOT EXISTS "${gtest}/lib/cmake/GTest/GTestConfig.cmake")
  run(${CMAKE_COMMAND} -S "${GTEST_SOURCE}" -B "${WORK}/googletest" ${cross} -DCMAKE_BUILD_TYPE=Release
      "-DCMAKE_INSTALL_PREFIX=${gtest}" -DBUILD_GMOCK=OFF)
  run(${CMAKE_COMMAND} --build "${WORK}/googletest")
  run(${CMAKE_COMMAND} --install "${WORK}/googletest")
endif()

# The toolchain re-roots package searches under its sysroot: the packages'
# folders are named themselves.
run(${CMAKE_COMMAND} -S . -B build ${cross} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    "-DGeo2DLayerTree_DIR=${PREFIX}/lib/cmake/Geo2DLayerTree" "-DGTest_DIR=${gtest}/lib/cmake/GTest")
run(${CMAKE_COMMAND} --build build)
run(${CMAKE_CTEST_COMMAND} --test-dir build --output-on-failure)
run("${WINE_RUN}" "${WINE_STATE}" "${PREFIX}/bin/geo2d-validate.exe" build/libroads.dll)
if(NOT run_output MATCHES "9 checks: 9 passed")
  message(FATAL_ERROR "the installed validator on the walk-through's module:\n${run_output}")
endif()
file(WRITE "${WORK}/roads/session.txt" "pick / 创建数据层\nclick 1\ntype Main\nok\npick /Main 关联数据\nstore /Main\n")
execute_process(COMMAND "${WINE_RUN}" "${WINE_STATE}" "${PREFIX}/bin/geo2d-shell.exe" --memory --quiet --no-examples
                        --module roads --script ../session.txt
                WORKING_DIRECTORY "${WORK}/roads/build" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "value  \"Surface\" = \"asphalt\"")
  message(FATAL_ERROR "the installed shell with the walk-through's module (${status}):\n${out}\n${err}")
endif()

# The desktop on a workspace the installed shell made with the module: the
# module's layer shows in its tree (the reader waits for the main window,
# prints the tree with each object's state, and closes the window).
file(WRITE "${WORK}/roads/desktop-session.txt" "pick / 创建数据层\nclick 1\ntype Main\nok\n")
run("${WINE_RUN}" "${WINE_STATE}" "${PREFIX}/bin/geo2d-shell.exe" --workspace build/roads.geo2d --quiet --no-examples
    --module build/libroads.dll --script desktop-session.txt)
execute_process(
  COMMAND bash -c "\"$1\" \"$2\" \"$3\" --module build/libroads.dll --workspace build/roads.geo2d & desktop=$!
                   \"$1\" \"$2\" \"$4\" --close --wait 60; read=$?; wait $desktop; exit $read"
          reader "${WINE_RUN}" "${WINE_STATE}" "${PREFIX}/bin/geo2d-desktop.exe" "${TREE_READER}"
  WORKING_DIRECTORY "${WORK}/roads" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r" "" out "${out}")
if(NOT status EQUAL 0 OR NOT out MATCHES "二维图层\tshown\n  Main\tshown\n")
  message(FATAL_ERROR "the installed desktop with the walk-through's module (${status}):\n${out}\n${err}")
endif()
