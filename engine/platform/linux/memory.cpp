#include "engine/platform/memory.h"

#include <malloc.h>

#include "engine/platform/sanitizers.h"
#ifdef TRINKIT_ASAN
// From the sanitizer's run-time library (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace engine::platform {

size_t HeapInUse() {
#ifdef TRINKIT_ASAN
    // The sanitizer's allocator replaces the C library's, and so its count.
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace engine::platform
