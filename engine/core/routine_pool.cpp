#include "engine/core/routine_pool.h"

#include <array>

#include "engine/platform/sanitizers.h"

#if defined(TRINKIT_ASAN)
#include <sanitizer/asan_interface.h>
// A block in a free list is poisoned: a routine frame used after its routine ended is still
// reported by the address sanitizer, as it would be without the lists.
#define TRINKIT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TRINKIT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TRINKIT_POISON(p, n) ((void)(p), (void)(n))
#define TRINKIT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::detail {

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kSteps = 64;  // blocks of 16 to 1024 bytes: every routine frame of the game

struct FreeBlock {
    FreeBlock* next;
};

struct FreeLists {
    std::array<FreeBlock*, kSteps> heads{};
    RoutinePoolCounts counts;
    ~FreeLists();
};

thread_local FreeLists t_lists;
// Set once this thread's lists are gone, at its exit: a block that comes back later (a routine
// held by an object that outlives them) goes straight to the heap.
thread_local bool t_listsGone = false;

FreeLists::~FreeLists() {
    for (std::size_t i = 0; i < kSteps; ++i) {
        while (FreeBlock* b = heads[i]) {
            TRINKIT_UNPOISON(b, (i + 1) * kStep);
            heads[i] = b->next;
            ::operator delete(b);
        }
    }
    t_listsGone = true;
}

std::size_t StepOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }

}  // namespace

void* RoutineAllocate(std::size_t size) {
    std::size_t step = StepOf(size);
    if (step >= kSteps) {
        if (!t_listsGone) ++t_lists.counts.heapBlocks;
        return ::operator new(size);
    }
    if (t_listsGone) return ::operator new((step + 1) * kStep);
    FreeLists& lists = t_lists;
    if (FreeBlock* b = lists.heads[step]) {
        TRINKIT_UNPOISON(b, (step + 1) * kStep);
        lists.heads[step] = b->next;
        --lists.counts.freeBlocks;
        return b;
    }
    ++lists.counts.heapBlocks;
    return ::operator new((step + 1) * kStep);
}

void RoutineFree(void* block, std::size_t size) noexcept {
    if (!block) return;
    std::size_t step = StepOf(size);
    if (step >= kSteps) {
        ::operator delete(block);
        return;
    }
    if (t_listsGone) {
        ::operator delete(block);
        return;
    }
    FreeLists& lists = t_lists;
    auto* b = static_cast<FreeBlock*>(block);
    b->next = lists.heads[step];
    lists.heads[step] = b;
    ++lists.counts.freeBlocks;
    TRINKIT_POISON(b, (step + 1) * kStep);
}

RoutinePoolCounts RoutinePoolCountsOfThisThread() { return t_listsGone ? RoutinePoolCounts{} : t_lists.counts; }

}  // namespace engine::detail
