#pragma once
// The heap as the system's allocator keeps it.

#include <cstddef>

namespace engine::platform {

// Bytes of heap memory the process has allocated and not yet freed.
size_t HeapInUse();
// Hands the heap's free memory back to the system, where the allocator keeps it otherwise (large
// freed blocks stay in the heap and do not shrink it by themselves).
void ReturnFreedMemory();

}  // namespace engine::platform
