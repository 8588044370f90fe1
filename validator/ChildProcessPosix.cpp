// One check in a forked child process (Linux); see ChildProcess.h.
#include "ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace geo2d::validate {
namespace {

long NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Reads both pipes until they close or the deadline passes; false on the
// deadline.
bool Drain(int reportFd, int errorFd, ChildOutcome& outcome, long deadline) {
    pollfd fds[2] = {{reportFd, POLLIN, 0}, {errorFd, POLLIN, 0}};
    std::string* sinks[2] = {&outcome.report, &outcome.errors};
    int open = 2;
    while (open > 0) {
        long left = deadline - NowMs();
        if (left <= 0) return false;
        if (poll(fds, 2, static_cast<int>(left)) < 0) return false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

// The child's side: standard error into the pipe, standard output away, the
// body, and an exit that runs the leak checker of a sanitizer build.
[[noreturn]] void BeChild(const ChildBody& body, int report[2], int errors[2]) {
    close(report[0]);
    close(errors[0]);
    dup2(errors[1], STDERR_FILENO);
    // What the library's dialogs would draw is no part of the report.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::_Exit(3);
    body(report[1]);
    close(report[1]);
    std::exit(0);
}

void Wait(pid_t pid, ChildOutcome& outcome) {
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exited = !outcome.timedOut && WIFEXITED(status);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

ChildOutcome RunInChild(const std::vector<std::string>&, const ChildBody& body, int timeoutSeconds) {
    ChildOutcome outcome;
    int report[2], errors[2];
    if (pipe(report) != 0) return outcome;
    if (pipe(errors) != 0) {
        close(report[0]);
        close(report[1]);
        return outcome;
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) BeChild(body, report, errors);
    close(report[1]);
    close(errors[1]);
    if (pid > 0 && !Drain(report[0], errors[0], outcome, NowMs() + timeoutSeconds * 1000L)) {
        kill(pid, SIGKILL);
        outcome.timedOut = true;
    }
    close(report[0]);
    close(errors[0]);
    if (pid > 0) Wait(pid, outcome);
    return outcome;
}

// A fork runs the body itself: no process is a child by its arguments.
bool ChildTaskOf(const std::vector<std::string>&, std::vector<std::string>*, int*) { return false; }

bool WriteReport(int reportFd, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const ssize_t put = write(reportFd, text.data() + at, text.size() - at);
        if (put <= 0) return false;
        at += static_cast<size_t>(put);
    }
    return true;
}

std::string DescribeUnexitedEnd(const ChildOutcome& outcome) {
    const char* name = sigabbrev_np(outcome.signal);
    return std::string("it was killed by ") + (name ? "SIG" + std::string(name) : "signal " + std::to_string(outcome.signal));
}

}  // namespace geo2d::validate
