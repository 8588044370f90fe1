// Runs a piece of a test on a thread of its own with a small stack, so that
// the test shows a walk of a deep tree needs no stack in proportion to the
// tree's depth: a recursion over 10^5 levels would overflow it.
#pragma once

#include <cstddef>
#include <functional>

namespace geo2d::test_system {

// The sanitizers' instrumented frames are several times larger; the stack
// stays far below what a recursion over a deep tree would need.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GEO2D_INSTRUMENTED_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GEO2D_INSTRUMENTED_FRAMES 1
#endif
#endif
#if defined(GEO2D_INSTRUMENTED_FRAMES)
constexpr size_t kSmallStack = 1024 * 1024;
#else
constexpr size_t kSmallStack = 256 * 1024;
#endif

// Runs work on a thread with a stack of `bytes` and waits for it. False when
// the thread could not be started. work must not throw.
bool RunWithSmallStack(const std::function<void()>& work, size_t bytes = kSmallStack);

}  // namespace geo2d::test_system
