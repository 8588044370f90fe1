// A file of the kind that defines the node-state words: the shared text
// constants first (from the header every file includes), then its words.
#include "StartupRecorder.h"

namespace {
const StartupRecorder kConstants("constants of NodeStateWords.cpp");
const StartupRecorder kWords("node-state words");
}  // namespace
