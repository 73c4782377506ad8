#include "engine/platform/memory.h"

#include <malloc.h>
#ifdef __SANITIZE_ADDRESS__
// From the sanitizer's run-time library (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace engine::platform {

size_t HeapInUse() {
#ifdef __SANITIZE_ADDRESS__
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
