// What both platforms' children share: how an abnormal end is told; see
// ChildProcess.h.
#include "ChildProcess.h"

namespace geo2d::validate {
namespace {

std::string LastLines(const std::string& text, int count) {
    size_t at = text.size();
    while (at > 0 && text[at - 1] == '\n') --at;
    // Trailing newlines are not counted as lines; text made only of newlines gives an empty
    // result.
    size_t end = at;
    for (int lines = 0; at > 0 && lines < count; --at)
        if (text[at - 1] == '\n') ++lines;
    return text.substr(at, end - at);
}

}  // namespace

std::string DescribeAbnormalEnd(const ChildOutcome& outcome) {
    std::string how;
    if (outcome.timedOut)
        how = "it ran past its time and was killed";
    else if (!outcome.exited)
        how = DescribeUnexitedEnd(outcome);
    else
        how = "it ended with exit status " + std::to_string(outcome.status);
    // A sanitizer's report names the fault in its first error line.
    size_t error = outcome.errors.find("ERROR: ");
    if (error == std::string::npos) error = outcome.errors.find("runtime error: ");
    if (error != std::string::npos) {
        size_t start = outcome.errors.rfind('\n', error);
        start = start == std::string::npos ? 0 : start + 1;
        return how + ": " + outcome.errors.substr(start, outcome.errors.find('\n', error) - start);
    }
    std::string tail = LastLines(outcome.errors, 6);
    return tail.empty() ? how : how + "; its last words:\n" + tail;
}

}  // namespace geo2d::validate
