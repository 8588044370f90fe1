// The two node-state words, defined once for the whole library.
#include "plugin/Geo2DConstants.h"

const CString STATE_VISIBLE = "visible";
const CString STATE_UNVISIBLE = "unvisible";
