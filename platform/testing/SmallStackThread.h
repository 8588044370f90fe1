// Runs a piece of a test on a thread of its own with a small stack, so that
// the test shows a walk of a deep tree needs no stack in proportion to the
// tree's depth: a recursion over 10^5 levels would overflow it.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace geo2d::testing {

// The sanitizers' instrumented frames are several times larger; the stack
// stays far below what a recursion over a deep tree would need.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSmallStack = 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kSmallStack = 1024 * 1024;
#else
constexpr size_t kSmallStack = 256 * 1024;
#endif
#else
constexpr size_t kSmallStack = 256 * 1024;
#endif

// Runs work on a thread with a stack of `bytes` and waits for it. False when
// the thread could not be started. work must not throw.
inline bool RunWithSmallStack(const std::function<void()>& work, size_t bytes = kSmallStack) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool started = pthread_attr_setstacksize(&attributes, bytes) == 0;
    pthread_t thread;
    auto body = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    started = started && pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(thread, nullptr);
    return started;
}

}  // namespace geo2d::testing
