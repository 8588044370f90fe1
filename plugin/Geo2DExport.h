// Marks the classes and data the library exports; everything else stays
// inside the module (the library is built with hidden visibility).
#pragma once

#if defined(_WIN32)
#if defined(GEO2D_LAYER_TREE_BUILDING)
#define GEO2D_EXPORT __declspec(dllexport)
#else
#define GEO2D_EXPORT __declspec(dllimport)
#endif
#else
#define GEO2D_EXPORT __attribute__((visibility("default")))
#endif
