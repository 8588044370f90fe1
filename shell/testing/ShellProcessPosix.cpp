// Child processes for the shell's end-to-end tests on Linux (fork, pipes,
// poll); see ShellProcess.h.
#include "ShellProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace geo2d::shell::testing {
namespace {

// Turns waitpid's raw status into the one tests see: exit(3) gives 3, SIGKILL gives 128 + 9 = 137.
// A negative m_status elsewhere means the shell has not been reaped yet.
int DecodeStatus(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

size_t g_stackLimit = 0;

// One read of at most 64 KiB; false at the pipe's end or on an error. The read blocks on an open,
// empty pipe, so callers poll first, or loop only once the shell has ended.
bool Drain(int fd, std::string* into) {
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) into->append(buffer, static_cast<size_t>(n));
    return n > 0;
}

}  // namespace

void SetShellStackLimit(size_t bytes) { g_stackLimit = bytes; }

ShellProcess::ShellProcess(const std::vector<std::string>& args) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
    m_pid = fork();
    if (m_pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must not keep in[1]: holding a write end of its own standard input, it would
        // never see the end of input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (g_stackLimit > 0) {
            struct rlimit limit;
            getrlimit(RLIMIT_STACK, &limit);
            // Only the soft limit changes; it carries over execv to the shell.
            limit.rlim_cur = g_stackLimit;
            setrlimit(RLIMIT_STACK, &limit);
        }
        std::vector<char*> argv;
        std::string binary = ShellBinary();
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and Finish then reports 127.
        _exit(127);
    }
    // With the child's ends closed here, reading the output pipes can reach their end once the
    // shell is gone.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    m_in = in[1];
    // Without O_NONBLOCK a write larger than the pipe's free room would stall Send, which could
    // then no longer drain the output.
    fcntl(m_in, F_SETFL, fcntl(m_in, F_GETFL) | O_NONBLOCK);
    m_outFd = out[0];
    m_errFd = err[0];
    // Writing to a shell that has ended then fails with an error in Send instead of killing the
    // test process.
    signal(SIGPIPE, SIG_IGN);
}

ShellProcess::~ShellProcess() {
    if (m_status < 0 && m_pid > 0) {
        kill(m_pid, SIGKILL);
        int raw = 0;
        waitpid(m_pid, &raw, 0);
    }
    for (int fd : {m_in, m_outFd, m_errFd})
        if (fd >= 0) close(fd);
}

// Writes while draining the shell's output, so that a long script cannot
// block on a full pipe in either direction.
void ShellProcess::Send(const std::string& line) {
    std::string data = line + "\n";
    size_t done = 0;
    while (done < data.size() && m_in >= 0) {
        pollfd fds[3] = {{m_in, POLLOUT, 0}, {m_outFd, POLLIN, 0}, {m_errFd, POLLIN, 0}};
        if (poll(fds, 3, 1000) <= 0) continue;
        if (fds[1].revents) Drain(m_outFd, &m_out);
        if (fds[2].revents) Drain(m_errFd, &m_err);
        // The shell no longer reads its input: the rest of the data is dropped without an error,
        // and the test learns of the end from Finish.
        if (fds[0].revents & (POLLERR | POLLHUP)) return;
        if (!(fds[0].revents & POLLOUT)) continue;
        ssize_t n = write(m_in, data.data() + done, data.size() - done);
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void ShellProcess::Pump(int timeoutMs) {
    pollfd fds[2] = {{m_outFd, POLLIN, 0}, {m_errFd, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0) return;
    if (fds[0].revents) Drain(m_outFd, &m_out);
    if (fds[1].revents) Drain(m_errFd, &m_err);
}

bool ShellProcess::WaitForOutput(const std::string& text, size_t count, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // m_out is never cleared, so the count runs from the shell's start: to wait for a second
    // prompt, pass 2.
    while (Count(m_out, text) < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        int raw = 0;
        if (waitpid(m_pid, &raw, WNOHANG) == m_pid) {
            // Storing the status as soon as the child is reaped keeps Kill, Finish and the
            // destructor from signalling or waiting for that pid again.
            m_status = DecodeStatus(raw);
            // Output written just before the end may still be in the pipe, so it is read before
            // the final count.
            while (Drain(m_outFd, &m_out)) {
            }
            return Count(m_out, text) >= count;
        }
        // Waits in slices of at most 100 ms, so that the shell's end and the deadline are checked
        // in between.
        Pump(static_cast<int>(left.count() < 100 ? left.count() : 100));
    }
    return true;
}

void ShellProcess::Kill(int signal) {
    if (m_status >= 0) return;
    kill(m_pid, signal);
    int raw = 0;
    waitpid(m_pid, &raw, 0);
    m_status = DecodeStatus(raw);
}

ShellResult ShellProcess::Finish(int timeoutSeconds) {
    if (m_in >= 0) close(m_in);
    // Makes a later Send do nothing and keeps the destructor from closing the descriptor twice.
    m_in = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (m_status < 0 && std::chrono::steady_clock::now() < deadline) {
        int raw = 0;
        if (waitpid(m_pid, &raw, WNOHANG) == m_pid) {
            m_status = DecodeStatus(raw);
            break;
        }
        // Keeps emptying the pipes during the wait; a shell blocked on a full one would never
        // exit.
        Pump(50);
    }
    if (m_status < 0) Kill(SIGKILL);
    while (Drain(m_outFd, &m_out)) {
    }
    while (Drain(m_errFd, &m_err)) {
    }
    return ShellResult{m_status, m_out, m_err};
}

TempDir::TempDir() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/geo2d-shell-test-XXXXXX";
    char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp");
    m_path = made;
}

TempDir::~TempDir() {
    std::string command = "rm -rf '" + m_path + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", m_path.c_str());
}

}  // namespace geo2d::shell::testing
