// Runs one check of the validator in a child process, so that a module that
// crashes, hangs or trips the sanitizer becomes a finding of that check and
// not the end of the validation. One file per platform: a fork on Linux
// (ChildProcessPosix.cpp); on Windows, which cannot fork, this program
// started again through CreateProcessW with the task's words on its command
// line (ChildProcessWindows.cpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace geo2d::validate {

struct ChildOutcome {
    bool exited = false;          // ended by exit; else killed, crashed or timed out
    int status = -1;              // exit status when exited
    int signal = 0;               // Linux: the signal that ended it, when not exited
    unsigned long exception = 0;  // Windows: the exception that ended it, when not exited
    bool timedOut = false;        // killed because it ran past the timeout
    std::string report;           // what the body wrote to its report descriptor
    std::string errors;           // its standard error (the sanitizers' reports)
};

// What a child does with its report descriptor.
using ChildBody = std::function<void(int reportFd)>;

// Runs body(fd) in a child, fd being its report descriptor, with standard
// output thrown away; the parent collects the report and standard error and
// waits, killing the child after timeoutSeconds. On Linux the child is a
// fork that runs body and ends with exit(0), so that the leak checker of a
// sanitizer build runs. On Windows it is this program again, given task on
// its command line: its main must hand the task to what body does (see
// ChildTaskOf).
ChildOutcome RunInChild(const std::vector<std::string>& task, const ChildBody& body, int timeoutSeconds);

// For main, with the program's arguments (UTF-8, without the program's
// name): true when this process is a child that RunInChild started on
// Windows (never on Linux); *task then holds the task's words and *reportFd
// its report descriptor, and the process runs the task and exits with 0.
bool ChildTaskOf(const std::vector<std::string>& arguments, std::vector<std::string>* task, int* reportFd);

// Writes all of text to a report descriptor; false when it cannot.
bool WriteReport(int reportFd, const std::string& text);

// "killed by SIGSEGV", "crashed with exception 0xC0000005", "exit status
// 1", "ran past its time": what ended a child that did not end cleanly,
// with the last lines of its standard error.
std::string DescribeAbnormalEnd(const ChildOutcome& outcome);

// The platform's words for how a child that did not exit ended: its signal
// or its exception. Each platform's file defines it.
std::string DescribeUnexitedEnd(const ChildOutcome& outcome);

}  // namespace geo2d::validate
