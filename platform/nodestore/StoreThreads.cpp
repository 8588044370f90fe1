// The system's threads for the node stores; see StoreThreads.h.
#include "platform/nodestore/StoreThreads.h"

#include <atomic>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace geo2d::nodestore {

namespace {

// The processors the process is allowed on, which a machine's count
// overstates where the process is pinned to a few.
unsigned AllowedProcessors() {
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned count = 0;
        for (; process != 0; process &= process - 1) ++count;
        return count;
    }
#else
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    const unsigned reported = std::thread::hardware_concurrency();
    return reported > 0 ? reported : 1;
}

class SystemThreads final : public ThreadSource {
public:
    unsigned Processors() const override { return AllowedProcessors(); }
    bool Start(std::thread& thread, std::function<void()> work) override {
        try {
            thread = std::thread(std::move(work));
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }
};

SystemThreads g_system;
std::atomic<ThreadSource*> g_pSource{&g_system};

}  // namespace

ThreadSource& StoreThreads() { return *g_pSource.load(); }

void UseStoreThreads(ThreadSource* source) { g_pSource.store(source ? source : &g_system); }

}  // namespace geo2d::nodestore
