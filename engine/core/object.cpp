/*
 * Gives each Object an id from one counter, starting at 1.
 */
#include "engine/core/object.h"

namespace engine {

uint64_t Object::NextId() {
    static uint64_t next = 0;
    return ++next;
}

}  // namespace engine
