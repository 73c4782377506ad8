// Rules of picking: what the pointer can pick needs a collider, and a collider needs an item.
#include "engine/physics/physics2d.h"
#include "game/content_check/rules.h"
#include "game/gameplay/interactable/sorting.h"

namespace game::content_check {

// For each object the two tests exclude each other: an object with both an item and a collider, or
// with neither, passes, and any other gets one error.
void CheckItemColliders(const LoadedContent& content, Report& report) {
    for (const Tree& tree : content.trees) {
        ForEachObject(*tree.tree, [&](const engine::SceneObject& o) {
            // The first component that is an ISorting, kept as a Component pointer for PlaceOf and
            // TypeName. Later items on the same object are not named.
            const engine::Component* item = nullptr;
            for (const auto& c : o.Components())
                if (!item && dynamic_cast<const ISorting*>(c.get())) item = c.get();
            auto colliders = o.GetComponents<engine::Collider2D>();
            if (item && colliders.empty())
                report.Error(content.PlaceOf(*item, tree), "the pointer picks a " + item->TypeName() +
                                                               " by its 2D collider, but the object '" +
                                                               o.Name() + "' has none");
            // The error goes to the first collider, however many there are.
            if (!item && !colliders.empty())
                report.Error(
                    content.PlaceOf(*colliders.front(), tree),
                    "the object '" + o.Name() +
                        "' has a collider but no item (Clickable, Draggable, Receiver, MultipleReceiver) "
                        "for the pointer to pick");
        });
    }
}

}  // namespace game::content_check
