#include "engine/platform/memory.h"

#include <malloc.h>

namespace engine::platform {

// Emscripten's allocator (dlmalloc) counts in the classic mallinfo. A WebAssembly memory never
// shrinks: there is nothing to hand back to the browser.
size_t HeapInUse() {
    struct mallinfo info = mallinfo();
    return static_cast<size_t>(info.uordblks);
}

void ReturnFreedMemory() {}

}  // namespace engine::platform
