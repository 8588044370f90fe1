// One more file with its own text constants, linked last of the module's
// own files.
#include "StartupRecorder.h"

namespace {
const StartupRecorder kConstants("constants of LastFile.cpp");
}  // namespace
