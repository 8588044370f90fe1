// The checks geo2d-validate runs on a module of layer and element types.
// Each check runs in a child process of its own (see ChildProcess.h) and
// answers its findings; a check that crashes is a finding of that check.
//
//   level 1  loads, version, exports, registers, names
//   level 2  + creates, menus (OK, Cancel, Yes and No), self-removal
//   level 3  + menus on every path (Esc, the close box, each refusal), reopen
//
// Texts of findings are UTF-8.
#pragma once

#include <string>
#include <vector>

namespace geo2d::validate {

struct Finding {
    std::string type;     // the type's name, empty for the module as a whole
    std::string guid;     // the type's GUID, empty likewise
    std::string message;
};

struct CheckResult {
    std::string id;
    std::string title;
    bool run = false;  // false when skipped, because an earlier check failed
    std::string skippedBecause;
    std::vector<Finding> findings;
    bool Passed() const { return run && findings.empty(); }
};

struct Validation {
    std::string module;  // its file name
    std::string path;
    int level = 3;
    std::vector<CheckResult> checks;
    bool Passed() const;
};

// Whether the file is a module at all: a sound shared library for this
// machine by its headers (ModuleFileCheck.h), loadable, exporting at least
// one of the module entries. False with the reason (UTF-8) otherwise; the
// loading runs in a child process, like every check.
bool IsModule(const std::string& path, std::string* why);

// Runs the checks of `level` on the module at path.
Validation Validate(const std::string& path, int level);

// What a check's child process does with its task (the words RunInChild
// was given) and its report descriptor; answers the child's exit status.
// Called by main in a child started afresh (on Windows), and by the fork
// itself on Linux.
int RunChildTask(const std::vector<std::string>& task, int reportFd);

}  // namespace geo2d::validate
