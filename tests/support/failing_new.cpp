// Loaded into the program with LD_PRELOAD by a test: the allocation that ZUBK_FAIL_NEW_AT
// counts to (1 for the first operator new of the process) throws std::bad_alloc, once; every
// other one is served as usual. So a test makes the program run out of memory at one chosen
// place of its run, the same place every time, without a memory limit whose effect depends on
// the heap's layout.
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};

long FailingAllocation() {
    static const long number = [] {
        const char* value = std::getenv("ZUBK_FAIL_NEW_AT");
        return value != nullptr ? std::atol(value) : -1L;
    }();
    return number;
}

}  // namespace

void* operator new(std::size_t size) {
    if (g_allocations.fetch_add(1) + 1 == FailingAllocation()) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
