#pragma once
// The memory of routines: coroutine frames, the scheduler's task of each started routine and the
// state that its handles share. A game starts routines all the time (each run of a sequence, each
// delayed call), so they come from free lists of blocks in steps of 16 bytes, kept per thread and
// filled as blocks come back: once a run has started as many routines at once as it ever does, a
// start takes nothing from the heap. A block may come back on another thread than the one that
// took it; it then joins that thread's lists. Blocks larger than the largest step go to the heap.

#include <cstddef>
#include <new>

namespace engine::detail {

void* RoutineAllocate(std::size_t size);
void RoutineFree(void* block, std::size_t size) noexcept;

struct RoutinePoolCounts {
    long long heapBlocks = 0;  // blocks this thread took from the heap so far, for its lists or too big for them
    long long freeBlocks = 0;  // blocks in this thread's lists now
};
RoutinePoolCounts RoutinePoolCountsOfThisThread();

// For std::allocate_shared: a handle's state and its count in one block of the pool.
template <class T>
struct RoutineAllocator {
    using value_type = T;
    RoutineAllocator() = default;
    template <class U>
    RoutineAllocator(const RoutineAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(RoutineAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { RoutineFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RoutineAllocator<U>&) const noexcept { return true; }
};

}  // namespace engine::detail
