# The library as a Windows DLL: its resource script compiled by windres into
# the DLL's resource section (the dialogs in Chinese (PRC), as the script's
# LANGUAGE says), beside the table geo2d_rc makes of the same script for our
# platform's dialogs. Only the classes marked for export leave the DLL: a
# PE linker exports nothing else once anything is marked.
target_sources(geo2d_layer_tree PRIVATE ${CMAKE_SOURCE_DIR}/resources/Geo2DLayerTree.rc)
target_include_directories(geo2d_layer_tree PRIVATE ${CMAKE_SOURCE_DIR}/resources)
