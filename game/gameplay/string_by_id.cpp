/*
 * Registers StringById for content, using the description shared by serialized dictionaries.
 */
#include "game/gameplay/string_by_id.h"

namespace game {

static engine::TypeRegistration<StringById> registration("StringById",
                                                         DescribeSerializedDictionary<StringById>);

}  // namespace game
