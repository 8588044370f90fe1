// The counting, failing replacement of the global allocator; see
// FailingAllocator.h. Blocks come from malloc, so the sanitizers still see
// every one of them.
#include "plugin/testing/FailingAllocator.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<long> g_live{0};
std::atomic<long> g_total{0};
// Allocations left before the failing one; 0 when unarmed.
std::atomic<long> g_countdown{0};
std::atomic<bool> g_failed{false};
const char* g_spared = nullptr;

// Only the shell's tests spare a library, and they are built on Linux: on
// Windows nothing is spared.
bool Spared(const void* caller) {
#if defined(_WIN32)
    (void)caller;
    return false;
#else
    if (g_spared == nullptr) return false;
    Dl_info info;
    return dladdr(caller, &info) != 0 && info.dli_fname != nullptr && std::strstr(info.dli_fname, g_spared) != nullptr;
#endif
}

void* Allocate(std::size_t size, const void* caller) {
    if (g_countdown.load() > 0 && !Spared(caller) && g_countdown.fetch_sub(1) == 1) {
        g_failed = true;
        throw std::bad_alloc();
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    ++g_live;
    ++g_total;
    return block;
}

void Release(void* block) noexcept {
    if (block == nullptr) return;
    --g_live;
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
// The nothrow forms are left to succeed: their callers (a sort's temporary
// buffer) fall back without them, and the failure would show nowhere.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) ++g_live;
    return block;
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

long AllocationsSoFar() { return g_total.load(); }

FailingAllocation::FailingAllocation(long nth, const char* spared) {
    g_failed = false;
    g_spared = spared;
    g_countdown = nth;
}

FailingAllocation::~FailingAllocation() {
    g_countdown = 0;
    g_spared = nullptr;
}

bool FailingAllocation::Failed() const { return g_failed.load(); }

}  // namespace geo2d::testing
