// The resource compiler on any script: it compiles it or refuses it with a
// file, a line and a reason, within the fuzzer's time and memory bounds.
// Every file the script includes reads as the script itself, so that
// includes nest as deep as the compiler lets them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RcCompiler.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    auto reader = [&script](const std::string&, std::string* content) {
        *content = script;
        return true;
    };
    geo2d::rc::Script compiled;
    geo2d::rc::Error error;
    if (geo2d::rc::Compile("main.rc", reader, &compiled, &error)) {
        geo2d::rc::EmitTable(compiled, "main.rc", "table.h");
        return 0;
    }
    Require(!error.reason.empty() && !error.file.empty());
    return 0;
}
