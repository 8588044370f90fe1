// Runs the real geo2d-shell binary for the end-to-end tests: with a whole
// script on standard input, or line by line through a pipe while the test
// reads what the shell prints (to kill it at a chosen moment). One file per
// platform: fork and poll on Linux (ShellProcessPosix.cpp), CreateProcessW
// with reader threads on Windows (ShellProcessWindows.cpp).
#pragma once

#if !defined(_WIN32)
#include <sys/types.h>
#endif

#include <memory>
#include <string>
#include <vector>

namespace geo2d::shell::testing {

struct ShellResult {
    int status = -1;  // exit status; 128 + signal when killed (on Windows, by Kill)
    std::string out;  // standard output (UTF-8)
    std::string err;  // standard error
};

// The binary under test (set by the build).
std::string ShellBinary();

// Runs the shell with these arguments, the script on standard input, and
// waits for it (killing it after timeoutSeconds).
ShellResult RunShell(const std::vector<std::string>& args, const std::string& script, int timeoutSeconds = 120);

// The stack size every shell started from now on gets (its main thread's
// limit, as `ulimit -s` sets it); 0 leaves the limit as it is. Linux only:
// a Windows program's stack is fixed when it is linked.
void SetShellStackLimit(size_t bytes);

// The signal that ends a shell at once (SIGKILL); on Windows Kill
// terminates the process with the status 128 + the signal.
inline constexpr int kKillAtOnce = 9;

// A shell left running with pipes to it.
class ShellProcess {
public:
    explicit ShellProcess(const std::vector<std::string>& args);
    ShellProcess(const ShellProcess&) = delete;
    ShellProcess& operator=(const ShellProcess&) = delete;
    // Kills the shell if it still runs.
    ~ShellProcess();

    void Send(const std::string& line);
    // Reads standard output until it holds `count` occurrences of `text` in
    // all, or the shell ends, or the timeout passes; true when found.
    bool WaitForOutput(const std::string& text, size_t count, int timeoutMs = 20000);
    // Closes standard input and waits for the end (killing the shell after
    // timeoutSeconds).
    ShellResult Finish(int timeoutSeconds = 120);
    void Kill(int signal);
    const std::string& Out() const { return m_out; }

private:
    void Pump(int timeoutMs);

#if defined(_WIN32)
    // The process, its pipes and the threads that read them.
    struct Child;
    std::unique_ptr<Child> m_child;
#else
    pid_t m_pid = -1;
    int m_in = -1, m_outFd = -1, m_errFd = -1;
#endif
    std::string m_out, m_err;
    int m_status = -1;
};

// A fresh directory for one test, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    std::string Path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The file name of the module NAME on this system: libNAME.so on Linux,
// libNAME.dll on Windows.
std::string ModuleFile(const std::string& name);
// The tests' expected texts name module files as Linux does (libNAME.so,
// the library's libgeo2d_layer_tree.so.1): the text with each such name
// written as this system names it.
std::string WithModuleNames(const std::string& text);

// A path as the system writes it in full: on Windows with '\\' for '/'.
std::string AsSystemPath(const std::string& path);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
size_t Count(const std::string& text, const std::string& part);

}  // namespace geo2d::shell::testing
