// A thread with a stack of a chosen size, for tests; see SmallStackThread.h.
#include "platform/testing/SmallStackThread.h"

#include <pthread.h>

namespace geo2d::test_system {

bool RunWithSmallStack(const std::function<void()>& work, size_t bytes) {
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

}  // namespace geo2d::test_system
