// The example module's way in: the three entries of plugin/Geo2DModule.h.
// The host asks geo2d_module_api_version first, then calls
// geo2d_module_attach with its registrar, to which the module hands its
// layer types (family "二维图层") and element types (family "二维元素");
// geo2d_module_detach, called before the module is unloaded, frees what the
// module made. Every entry is called on the host's user-interface thread.
#pragma once

#include "plugin/Geo2DModule.h"

// The type GUIDs, for hosts and tests that name the types.
#define GEO2D_EXAMPLE_VECTOR_LAYER "{6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1}"
#define GEO2D_EXAMPLE_RASTER_LAYER "{7A2D3B4C-5E6F-4071-9B82-A3C4D5E6F702}"
#define GEO2D_EXAMPLE_ANNOTATION_LAYER "{8B3E4C5D-6F70-4182-AC93-B4D5E6F70813}"
#define GEO2D_EXAMPLE_POINT_ELEMENT "{9C4F5D6E-7081-4293-BDA4-C5E6F7081924}"
#define GEO2D_EXAMPLE_LINE_ELEMENT "{AD506E7F-8192-43A4-CEB5-D6F708192A35}"
#define GEO2D_EXAMPLE_POLYGON_ELEMENT "{BE617F80-92A3-44B5-DFC6-E708192A3B46}"
#define GEO2D_EXAMPLE_LABEL_ELEMENT "{CF728091-A3B4-45C6-E0D7-F8192A3B4C57}"
