// A mutex and its scoped lock that clang's thread-safety analysis knows
// (ThreadAnnotations.h): the standard library's own carry no annotations.
// A condition variable waits on the lock, so that the analysis sees the
// mutex held across the wait, as it is.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/threads/ThreadAnnotations.h"

namespace geo2d::threads {

class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() ACQUIRE() { m_mutex.lock(); }
    void Unlock() RELEASE() { m_mutex.unlock(); }

private:
    friend class MutexLock;
    std::mutex m_mutex;
};

// Holds the mutex from construction to destruction; Wait lets it go while
// it sleeps and holds it again before it returns.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : m_lock(mutex.m_mutex) {}
    ~MutexLock() RELEASE() = default;
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void Wait(std::condition_variable& changed) { changed.wait(m_lock); }

private:
    std::unique_lock<std::mutex> m_lock;
};

}  // namespace geo2d::threads
