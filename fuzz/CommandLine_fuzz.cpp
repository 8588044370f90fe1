// The shell's grammar and quoting, on every line:
// - parsing never fails silently: a refused line comes with a message, and
//   every message is well-formed UTF-8 without NUL bytes, whatever the line;
// - a command that parses fits or is refused in each place (top level,
//   dialog, message box) with a message;
// - quoting is exact: the words of a line, each written back in quotes,
//   split into the same words again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "TextCodec.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void RequireMessage(const std::string& message) {
    Require(!message.empty());
    Require(message.find('\0') == std::string::npos);
    Require(geo2d::shell::DescribeMalformedUtf8(message).empty());
}

std::string Quoted(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace geo2d::shell;
    const std::string line(reinterpret_cast<const char*>(data), size);
    Command command;
    std::string error;
    if (!ParseCommand(line, &command, &error)) {
        RequireMessage(error);
    } else {
        for (Context context : {Context::TopLevel, Context::Dialog, Context::MessageBox}) {
            std::string misfit;
            if (!FitsContext(command, context, &misfit)) RequireMessage(misfit);
        }
    }
    std::vector<std::string> words;
    std::string splitError;
    if (!SplitWords(line, &words, &splitError)) {
        RequireMessage(splitError);
        return 0;
    }
    std::string requoted;
    for (const std::string& word : words) requoted += Quoted(word) + " ";
    std::vector<std::string> again;
    Require(SplitWords(requoted, &again, &splitError));
    Require(again == words);
    return 0;
}
