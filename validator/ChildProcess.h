// Runs one check of the validator in a child process, so that a module that
// crashes, hangs or trips the sanitizer becomes a finding of that check and
// not the end of the validation.
#pragma once

#include <functional>
#include <string>

namespace geo2d::validate {

struct ChildOutcome {
    bool exited = false;    // ended by exit; else killed by a signal or the timeout
    int status = -1;        // exit status when exited
    int signal = 0;         // the signal that ended it, when not exited
    bool timedOut = false;  // killed because it ran past the timeout
    std::string report;     // what the body wrote to its report descriptor
    std::string errors;     // its standard error (the sanitizers' reports)
};

// Forks; the child runs body(fd), where fd is its report descriptor, and
// ends with exit(0) so that the leak checker of a sanitizer build runs. The
// parent collects the report and standard error and waits, killing the
// child after timeoutSeconds.
ChildOutcome RunInChild(const std::function<void(int reportFd)>& body, int timeoutSeconds);

// "killed by SIGSEGV", "exit status 1", "ran past 60 s": what ended a child
// that did not end cleanly, with the last lines of its standard error.
std::string DescribeAbnormalEnd(const ChildOutcome& outcome);

}  // namespace geo2d::validate
