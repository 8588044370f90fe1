# Where the vendored xxHash header comes from, and the SHA-256 of each file,
# which the build checks at configure time (CMakeLists.txt here). The files
# are /usr/include/xxhash.h and /usr/share/doc/libxxhash-dev/copyright as
# the Debian package below installs them (xxhash.h is BSD-2-clause). To
# refresh them, install that package at its new version, copy both files
# here and record their version and SHA-256 below; never edit them by hand.
set(GEO2D_XXHASH_PACKAGE "libxxhash-dev")
set(GEO2D_XXHASH_PACKAGE_VERSION "0.8.1-1")
set(GEO2D_XXHASH_VERSION "0.8.1")
set(GEO2D_XXHASH_SHA256_xxhash.h "d4f2b91b547c79061649186721a6b331609f2bf8595485a21ea631c82ec3ef93")
set(GEO2D_XXHASH_SHA256_copyright "a123c93b07e781919ae996276ac02bb1c8b19dfde88176cd1240ab277c14a4ce")
