/*
 * Looks up a text by number in the component's own table and hands it to a world text.
 */
#include "game/gameplay/text_setter.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace game {

void TextSetter::Set(int32_t id) {
    engine::WorldText* t = text.Get();
    if (!t) {
        engine::log::Error("TextSetter '" + Name() + "' has no text to show");
        return;
    }
    t->SetText(stringById[id]);
}

// Assigns without a check, so a reference already held in `text` is replaced by the lookup's
// result.
void TextSetter::OnValidate() {
    text = GetComponent<engine::WorldText>();
}

static engine::TypeRegistration<TextSetter> registration("TextSetter", [](auto& t) {
    t.Describe("Shows one text of its table, chosen by number, in a text of the level.");
    t.Field("text", &TextSetter::text);
    t.Field("stringById", &TextSetter::stringById);
    t.Op("Set", &TextSetter::Set);
});

}  // namespace game
