// A replacement of the global allocator for tests: it counts the blocks it
// hands out and, when armed, throws std::bad_alloc on the Nth allocation from
// then on, as the framework's allocator does when memory runs out. Linking
// FailingAllocator.cpp into a test program replaces operator new and delete
// for the whole process (every module loaded into it included); unarmed it
// only counts.
//
// One thread: arm, run and disarm on the thread that allocates.
#pragma once

namespace geo2d::testing {

// Blocks handed out by operator new and not yet given back.
long LiveAllocations();
// Blocks handed out since the program began, to measure how many allocations
// an operation makes.
long AllocationsSoFar();

// While alive, the nth allocation (counted from 1) throws std::bad_alloc,
// once; every other allocation succeeds. Whether the failure happened is
// Failed(); the destructor disarms. The nothrow forms of operator new never
// fail. With `spared`, allocations called
// directly from a loaded file whose name contains that text are neither
// counted nor failed.
class FailingAllocation {
public:
    explicit FailingAllocation(long nth, const char* spared = nullptr);
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    ~FailingAllocation();

    bool Failed() const;
};

}  // namespace geo2d::testing
