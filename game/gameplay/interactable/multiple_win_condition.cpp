/*
 * Counts calls of OnSatisfy down to 0 and then runs the callback list.
 */
#include "game/gameplay/interactable/multiple_win_condition.h"

#include "engine/core/reflect.h"

namespace game {

void MultipleWinCondition::OnSatisfy() {
    // Keeps the list from running twice: from 2, the second call fires and a third stops here. An
    // amount that starts at 0 does not fire.
    if (amount <= 0) return;
    amount -= 1;
    if (amount == 0) onAllSatisfy.Invoke();
}

static engine::TypeRegistration<MultipleWinCondition> registration("MultipleWinCondition", [](auto& t) {
    t.Describe("Counts satisfied conditions down from its amount and runs its list once, when the count "
               "reaches 0.");
    t.Field("amount", &MultipleWinCondition::amount);
    t.Field("onAllSatisfy", &MultipleWinCondition::onAllSatisfy);
    t.Op("OnSatisfy", &MultipleWinCondition::OnSatisfy);
});

}  // namespace game
