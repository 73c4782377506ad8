#include "engine/platform/network.h"

#include <emscripten.h>

namespace engine::platform {

// The browser's own word (navigator.onLine): false when it knows of no network at all.
// (clang-format takes the JavaScript for C++ and would break its operators.)
// clang-format off
bool HasNetworkInterface() {
    return EM_ASM_INT({ return (typeof navigator === 'undefined' || navigator.onLine) ? 1 : 0; }) != 0;
}
// clang-format on

}  // namespace engine::platform
