// The counting, failing replacement of the global allocator; see
// FailingAllocator.h. Blocks come from malloc, so the sanitizers still see
// every one of them.
#include "plugin/testing/FailingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_live{0};
// Allocations left before the failing one; 0 when unarmed.
std::atomic<long> g_countdown{0};
std::atomic<bool> g_failed{false};

void* Allocate(std::size_t size) {
    if (g_countdown.load() > 0 && g_countdown.fetch_sub(1) == 1) {
        g_failed = true;
        throw std::bad_alloc();
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    ++g_live;
    return block;
}

void Release(void* block) noexcept {
    if (block == nullptr) return;
    --g_live;
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

namespace geo2d::testing {

long LiveAllocations() { return g_live.load(); }

FailingAllocation::FailingAllocation(long nth) {
    g_failed = false;
    g_countdown = nth;
}

FailingAllocation::~FailingAllocation() { g_countdown = 0; }

bool FailingAllocation::Failed() const { return g_failed.load(); }

}  // namespace geo2d::testing
