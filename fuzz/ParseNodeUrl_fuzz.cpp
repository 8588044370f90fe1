// Properties of the node URL parser that hold for every input:
// - the result is 1 exactly when the input starts with "rpk:" (the first ':'
//   at byte 3 after "rpk"), else 0 with the parts untouched;
// - on 1, neither segment holds a '/', a segment after a missing separator is
//   empty, and the input is rebuilt byte for byte from "rpk:", the two
//   skipped bytes (fewer when the input is that short), segment1, the first
//   separator if one was found, segment2, the second if found, and the
//   remainder.
// The input is copied into the URL with its length, NUL bytes included, so
// the sanitizer sees any read beyond it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "nodestore/NodeUrl.h"

namespace {

const char* const UNTOUCHED = "\x01untouched";

void Require(bool condition) {
    if (!condition) std::abort();
}

bool ExpectRpk(const std::string& url) {
    size_t colon = url.find(':');
    return colon == 3 && url.compare(0, 3, "rpk") == 0;
}

void CheckRebuilt(const std::string& url, const NodeUrlParts& parts) {
    std::string tail = url.size() > 6 ? url.substr(6) : std::string();
    size_t first = tail.find('/');
    bool firstFound = first != std::string::npos;
    bool secondFound = firstFound && tail.find('/', first + 1) != std::string::npos;
    Require(parts.segment1.find('/') == std::string::npos);
    Require(parts.segment2.find('/') == std::string::npos);
    if (!firstFound) Require(parts.segment1.empty() && parts.segment2.empty());
    std::string rebuilt = url.substr(0, url.size() < 6 ? url.size() : 6);
    rebuilt += parts.segment1;
    if (firstFound) rebuilt += '/';
    rebuilt += parts.segment2;
    if (secondFound) rebuilt += '/';
    rebuilt += parts.remainder;
    Require(rebuilt == url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string url(reinterpret_cast<const char*>(data), size);
    NodeUrlParts parts;
    parts.segment1 = parts.segment2 = parts.remainder = UNTOUCHED;
    int result = ParseNodeUrl(CString(url), parts);
    Require(result == (ExpectRpk(url) ? 1 : 0));
    if (result == 0) {
        Require(parts.segment1 == UNTOUCHED && parts.segment2 == UNTOUCHED && parts.remainder == UNTOUCHED);
        return 0;
    }
    CheckRebuilt(url, parts);
    return 0;
}
