// One check in a child process on Windows: this program started again
// through CreateProcessW, told its task and the handle of its report pipe
// on its command line, with standard output going to NUL and standard
// error to a pipe of its own; see ChildProcess.h. A child ends a crash by
// exiting with the exception's code, so that the parent reports the crash
// and no system dialog or debugger waits for a person.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ChildProcess.h"
#include "WindowsCommandLine.h"

namespace geo2d::validate {
namespace {

using geo2d::shell::QuotedArgument;
using geo2d::shell::WideOf;

const char kTaskOption[] = "--child-task";

// Owns the handles of one pipe; the parent's end is never inherited.
struct Pipe {
    HANDLE read = nullptr, write = nullptr;
    Pipe() {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&read, &write, &inherit, 0)) read = write = nullptr;
        if (read) SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        CloseWrite();
        if (read) CloseHandle(read);
    }
    bool Ok() const { return read && write; }
    void CloseWrite() {
        if (write) CloseHandle(write);
        write = nullptr;
    }
};

// Reads a pipe on a thread of its own, to its end or until the process has
// ended and the pipe is empty: a process the child started may hold the
// pipe open after the child is gone.
void DrainInto(HANDLE pipe, HANDLE process, std::string* sink) {
    char buffer[4096];
    for (;;) {
        const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        DWORD waiting = 0, got = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return;
        if (waiting == 0) {
            if (ended) return;
            Sleep(5);
            continue;
        }
        if (!ReadFile(pipe, buffer, waiting < sizeof buffer ? waiting : sizeof buffer, &got, nullptr)) return;
        sink->append(buffer, got);
    }
}

std::wstring ProgramPath() {
    std::wstring self(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &self[0], static_cast<DWORD>(self.size()));
    self.resize(length < self.size() ? length : 0);
    return self;
}

std::wstring CommandLineOf(const std::wstring& program, HANDLE report, const std::vector<std::string>& task) {
    std::wstring line = QuotedArgument(program) + L" " + WideOf(kTaskOption) + L" " +
                        std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(report)));
    for (const std::string& word : task) line += L" " + QuotedArgument(WideOf(word));
    return line;
}

// Starts the child with its standard handles set; false when it cannot.
bool Start(const std::vector<std::string>& task, Pipe& report, Pipe& errors, PROCESS_INFORMATION* process) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = errors.write;
    std::wstring program = ProgramPath();
    std::wstring line = CommandLineOf(program, report.write, task);
    const BOOL started = CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, process);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    return started != FALSE;
}

void Collect(HANDLE process, ChildOutcome& outcome) {
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    // An NTSTATUS of the error class is an exception that ended the process.
    const bool crashed = !outcome.timedOut && code >= 0xC0000000u;
    outcome.exited = !outcome.timedOut && !crashed;
    outcome.status = outcome.exited ? static_cast<int>(code) : -1;
    outcome.exception = crashed ? code : 0;
}

LONG WINAPI EndWithTheException(EXCEPTION_POINTERS* exception) {
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

ChildOutcome RunInChild(const std::vector<std::string>& task, const ChildBody&, int timeoutSeconds) {
    ChildOutcome outcome;
    Pipe report, errors;
    PROCESS_INFORMATION process{};
    if (!report.Ok() || !errors.Ok()) return outcome;
    std::fflush(nullptr);
    if (!Start(task, report, errors, &process)) {
        outcome.errors = "the child process could not be started (Windows error " + std::to_string(GetLastError()) + ")";
        return outcome;
    }
    report.CloseWrite();
    errors.CloseWrite();
    std::thread reportReader(DrainInto, report.read, process.hProcess, &outcome.report);
    std::thread errorReader(DrainInto, errors.read, process.hProcess, &outcome.errors);
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeoutSeconds) * 1000u) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        outcome.timedOut = true;
    }
    reportReader.join();
    errorReader.join();
    Collect(process.hProcess, outcome);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return outcome;
}

// The child's side: no dialog for a crash, which ends the process with the
// exception's code instead.
bool ChildTaskOf(const std::vector<std::string>& arguments, std::vector<std::string>* task, int* reportFd) {
    if (arguments.size() < 2 || arguments[0] != kTaskOption) return false;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(EndWithTheException);
    const auto handle = static_cast<std::uintptr_t>(std::strtoull(arguments[1].c_str(), nullptr, 10));
    *reportFd = _open_osfhandle(static_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    task->assign(arguments.begin() + 2, arguments.end());
    return true;
}

bool WriteReport(int reportFd, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const int put = _write(reportFd, text.data() + at, static_cast<unsigned>(text.size() - at));
        if (put <= 0) return false;
        at += static_cast<size_t>(put);
    }
    return true;
}

std::string DescribeUnexitedEnd(const ChildOutcome& outcome) {
    if (outcome.exception == 0) return "it could not be started";
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", outcome.exception);
    const char* what = outcome.exception == EXCEPTION_ACCESS_VIOLATION     ? " (an access violation)"
                       : outcome.exception == EXCEPTION_STACK_OVERFLOW     ? " (a stack overflow)"
                       : outcome.exception == EXCEPTION_INT_DIVIDE_BY_ZERO ? " (a division by zero)"
                       : outcome.exception == EXCEPTION_ILLEGAL_INSTRUCTION ? " (an illegal instruction)"
                                                                            : "";
    return std::string("it crashed with exception ") + code + what;
}

}  // namespace geo2d::validate
