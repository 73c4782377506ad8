/*
 * Counts arriving parts: each AssemblableComponent reports to its Assemblable when enabled, and
 * the count only goes up, so a part switched off and on again counts twice.
 */
#include "game/gameplay/interactable/assemblable.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace game {

void Assemblable::OnAssemble() {
    amount += 1;
    // Equality is what keeps this to one run: with componentAmount 3 the list runs on the third
    // arrival, and a fourth does nothing. With the default 0 the first arrival already passes it.
    if (amount == componentAmount) onComplete.Invoke();
}

void AssemblableComponent::OnEnable() {
    Assemblable* a = assemblable.Get();
    if (!a) {
        engine::log::Error("AssemblableComponent '" + Name() + "' belongs to no Assemblable");
        return;
    }
    a->OnAssemble();
}

static engine::TypeRegistration<Assemblable> registration("Assemblable", [](auto& t) {
    t.Describe("An object built from parts: counts the parts that arrive and runs its list once, on the last "
               "one.");
    t.Field("componentAmount", &Assemblable::componentAmount);
    t.Field("onComplete", &Assemblable::onComplete);
    t.Op("OnAssemble", &Assemblable::OnAssemble);
});

static engine::TypeRegistration<AssemblableComponent> componentRegistration("AssemblableComponent", [](auto& t) {
    t.Describe("A part of an Assemblable: counts as arrived each time its object becomes active.");
    t.Field("assemblable", &AssemblableComponent::assemblable);
});

}  // namespace game
