// Where the node stores get threads of their own: one seam, so that a test
// can refuse every thread and see the work done on the calling thread.
//
// The stores ask for a thread only where a processor is to spare beside the
// thread that asks (SpareProcessors), and do the work on the calling thread
// when none is, or when Start refuses.
#pragma once

#include <functional>
#include <thread>

namespace geo2d::nodestore {

class ThreadSource {
public:
    ThreadSource() = default;
    ThreadSource(const ThreadSource&) = delete;
    ThreadSource& operator=(const ThreadSource&) = delete;
    virtual ~ThreadSource() = default;

    // The processors this process may run on (1 at least).
    virtual unsigned Processors() const = 0;
    // Starts work on a new thread, which thread then holds; false, with
    // nothing started, when no thread is to be had.
    virtual bool Start(std::thread& thread, std::function<void()> work) = 0;
};

// The source every store uses: the system's, unless a test gave another.
// Called on any thread.
ThreadSource& StoreThreads();
// Makes source (owned by the caller, living until it is replaced) the one
// every store uses from now on; null gives the system's back. For tests,
// while no store runs a thread.
void UseStoreThreads(ThreadSource* source);
// Processors beside the calling thread's own.
inline unsigned SpareProcessors() { return StoreThreads().Processors() - 1; }

}  // namespace geo2d::nodestore
