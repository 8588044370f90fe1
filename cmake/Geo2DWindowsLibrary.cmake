# The library as a Windows DLL: its resource script compiled by windres into
# the DLL's resource section (the dialogs in Chinese (PRC), as the script's
# LANGUAGE says), beside the table geo2d_rc makes of the same script for our
# platform's dialogs. Only the classes marked for export leave the DLL: a
# PE linker exports nothing else once anything is marked.
# The script itself comes with the library's objects (geo2d_add_resources
# adds it beside its table), so the DLL and every test program built of
# those objects carry the templates their dialogs are built from.
