// Child processes for the end-to-end tests on Windows; see ShellProcess.h.
// The program is started through CreateProcessW with pipes for its three
// standard handles; a thread per output pipe reads it, so that the child
// never waits on a full pipe while the test writes to it, and the test's
// thread takes what they read in Pump. A reader stops at the pipe's end or
// once the child has ended and the pipe is empty: a process the child
// started (Wine's console host for one) may hold the pipe open after a
// killed child is gone.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

#include "ShellProcess.h"
#include "platform/threads/Mutex.h"
#include "WindowsCommandLine.h"

namespace geo2d::shell::testing {
namespace {

using geo2d::shell::QuotedArgument;
using geo2d::shell::WideOf;

// A pipe whose child end is inherited and whose test end is not.
bool MakePipe(HANDLE* testEnd, HANDLE* childEnd, bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 1 << 20)) return false;
    *testEnd = childReads ? write : read;
    *childEnd = childReads ? read : write;
    SetHandleInformation(*testEnd, HANDLE_FLAG_INHERIT, 0);
    return true;
}

void CloseIfOpen(HANDLE* handle) {
    if (*handle) CloseHandle(*handle);
    *handle = nullptr;
}

}  // namespace

// Owns the process and the test's ends of its pipes; the readers append to
// their buffers under the lock until the pipes close.
struct ShellProcess::Child {
    PROCESS_INFORMATION process{};
    HANDLE in = nullptr, out = nullptr, err = nullptr;
    geo2d::threads::Mutex lock;
    // The readers append, Pump takes and clears. The handles and threads are
    // the test's thread's alone.
    std::string outBuffer GUARDED_BY(lock);
    std::string errBuffer GUARDED_BY(lock);
    std::thread outReader, errReader;

    void Read(HANDLE pipe, bool errors) {
        char chunk[65536];
        for (;;) {
            const bool ended = Ended(0);
            DWORD waiting = 0, got = 0;
            if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return;
            if (waiting == 0) {
                if (ended) return;
                Sleep(5);
                continue;
            }
            if (!::ReadFile(pipe, chunk, waiting < sizeof chunk ? waiting : sizeof chunk, &got, nullptr)) return;
            geo2d::threads::MutexLock hold(lock);
            (errors ? errBuffer : outBuffer).append(chunk, got);
        }
    }
    bool Ended(DWORD waitMs) { return WaitForSingleObject(process.hProcess, waitMs) == WAIT_OBJECT_0; }
    int ExitStatus() {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return static_cast<int>(code);
    }
    void JoinReaders() {
        if (outReader.joinable()) outReader.join();
        if (errReader.joinable()) errReader.join();
    }
};

void SetShellStackLimit(size_t) {}

ShellProcess::ShellProcess(const std::vector<std::string>& args) : m_child(std::make_unique<Child>()) {
    HANDLE childIn = nullptr, childOut = nullptr, childErr = nullptr;
    if (!MakePipe(&m_child->in, &childIn, true) || !MakePipe(&m_child->out, &childOut, false) ||
        !MakePipe(&m_child->err, &childErr, false))
        throw std::runtime_error("CreatePipe");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = childErr;
    const std::wstring binary = WideOf(ShellBinary());
    std::wstring line = QuotedArgument(binary);
    for (const std::string& arg : args) line += L" " + QuotedArgument(WideOf(arg));
    const BOOL started = CreateProcessW(binary.c_str(), &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &m_child->process);
    CloseHandle(childIn);
    CloseHandle(childOut);
    CloseHandle(childErr);
    if (!started) throw std::runtime_error("CreateProcessW");
    Child* child = m_child.get();
    child->outReader = std::thread([child] { child->Read(child->out, false); });
    child->errReader = std::thread([child] { child->Read(child->err, true); });
}

ShellProcess::~ShellProcess() {
    if (m_status < 0) TerminateProcess(m_child->process.hProcess, 1);
    CloseIfOpen(&m_child->in);
    m_child->JoinReaders();
    CloseIfOpen(&m_child->out);
    CloseIfOpen(&m_child->err);
    CloseHandle(m_child->process.hThread);
    CloseHandle(m_child->process.hProcess);
}

// The readers keep the child's output flowing, so a plain blocking write
// cannot wait on the child for ever.
void ShellProcess::Send(const std::string& line) {
    const std::string data = line + "\n";
    size_t done = 0;
    while (done < data.size() && m_child->in) {
        DWORD put = 0;
        if (!::WriteFile(m_child->in, data.data() + done, static_cast<DWORD>(data.size() - done), &put, nullptr)) return;
        done += put;
    }
}

void ShellProcess::Pump(int timeoutMs) {
    if (timeoutMs > 0) Sleep(static_cast<DWORD>(timeoutMs < 20 ? timeoutMs : 20));
    geo2d::threads::MutexLock hold(m_child->lock);
    m_out += m_child->outBuffer;
    m_err += m_child->errBuffer;
    m_child->outBuffer.clear();
    m_child->errBuffer.clear();
}

bool ShellProcess::WaitForOutput(const std::string& text, size_t count, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (Pump(0); Count(m_out, text) < count; Pump(10)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (m_child->Ended(0)) {
            m_status = m_child->ExitStatus();
            m_child->JoinReaders();
            Pump(0);
            return Count(m_out, text) >= count;
        }
    }
    return true;
}

void ShellProcess::Kill(int signal) {
    if (m_status >= 0) return;
    TerminateProcess(m_child->process.hProcess, static_cast<UINT>(128 + signal));
    m_child->Ended(INFINITE);
    m_status = m_child->ExitStatus();
}

ShellResult ShellProcess::Finish(int timeoutSeconds) {
    CloseIfOpen(&m_child->in);
    if (m_status < 0 && !m_child->Ended(static_cast<DWORD>(timeoutSeconds) * 1000u)) Kill(9);
    if (m_status < 0) m_status = m_child->ExitStatus();
    m_child->JoinReaders();
    Pump(0);
    return ShellResult{m_status, m_out, m_err};
}

TempDir::TempDir() {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    std::random_device seed;
    for (int attempt = 0; !error && attempt < 100 && m_path.empty(); ++attempt) {
        const std::filesystem::path folder = temporary / ("geo2d-shell-test-" + std::to_string(seed()));
        if (std::filesystem::create_directory(folder, error)) m_path = folder.u8string();
    }
    if (m_path.empty()) throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::u8path(m_path), error);
    if (error) std::fprintf(stderr, "could not remove %s\n", m_path.c_str());
}

}  // namespace geo2d::shell::testing
