// geo2d_rc: compiles a resource script into the C++ table of a module's
// resources. Usage:
//   geo2d_rc --table-header HEADER --output FILE.cpp [--depfile FILE.d] SCRIPT.rc
// On a malformed script it prints "file:line: error: reason" and exits 1,
// writing nothing.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "RcCompiler.h"

namespace {

// Answers 2, so that a wrong command line can be told from a script or write error, which exits 1.
int Usage() {
    std::fprintf(stderr, "usage: geo2d_rc --table-header HEADER --output FILE.cpp [--depfile FILE.d] SCRIPT.rc\n");
    return 2;
}

bool WriteFile(const std::string& path, const std::string& text) {
    // Binary mode keeps each '\n' as one byte on Windows too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string header, output, depfile, input;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last, without a value, fails the i + 1 test, is no script name because
        // of its dash, and so ends in Usage().
        if ((arg == "--table-header" || arg == "--output" || arg == "--depfile") && i + 1 < argc) {
            std::string& target = arg == "--table-header" ? header : arg == "--output" ? output : depfile;
            target = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
            input = arg;
        } else {
            return Usage();
        }
    }
    // The depfile is the one argument that may be left out.
    if (header.empty() || output.empty() || input.empty()) return Usage();

    geo2d::rc::Script script;
    geo2d::rc::Error error;
    // Compiling comes before any file is opened for writing, so a malformed script leaves an
    // earlier output untouched.
    if (!geo2d::rc::Compile(input, geo2d::rc::DiskReader(), &script, &error)) {
        std::fprintf(stderr, "%s\n", error.Format().c_str());
        return 1;
    }
    // Keeps what follows the last '/': "dir/main.rc" gives "main.rc", and a name without a slash
    // stays whole.
    std::string name = input.substr(input.find_last_of('/') == std::string::npos ? 0 : input.find_last_of('/') + 1);
    if (!WriteFile(output, geo2d::rc::EmitTable(script, name, header))) {
        std::fprintf(stderr, "%s: error: cannot write %s\n", input.c_str(), output.c_str());
        return 1;
    }
    // The table is already written here and stays in place if the depfile fails, though the exit
    // code is 1.
    if (!depfile.empty() && !WriteFile(depfile, geo2d::rc::EmitDepfile(script, output))) {
        std::fprintf(stderr, "%s: error: cannot write %s\n", input.c_str(), depfile.c_str());
        return 1;
    }
    return 0;
}
