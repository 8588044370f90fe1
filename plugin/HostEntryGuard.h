// No exception leaves the library through an entry the host calls: the host
// is not built to unwind through plug-in frames. An entry runs its body
// through GuardHostEntry; a failure inside (in practice only the allocator's
// out-of-memory) ends the operation quietly, as "not done". The guard touches
// nothing after the body, so a body may end by destroying its own object.
#pragma once

#include <utility>

template <class Body, class Result>
Result GuardHostEntry(Body&& body, Result whenFailed) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return whenFailed;
    }
}

template <class Body>
void GuardHostEntry(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}
