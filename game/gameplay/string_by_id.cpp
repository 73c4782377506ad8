/*
 * Registers the table type under its name and lets the shared dictionary helper describe its
 * contents.
 */
#include "game/gameplay/string_by_id.h"

namespace game {

static engine::TypeRegistration<StringById> registration("StringById", [](auto& t) {
    t.Describe("A table of texts by number, written as two parallel lists: keys and values.");
    DescribeSerializedDictionary<StringById>(t);
});

}  // namespace game
