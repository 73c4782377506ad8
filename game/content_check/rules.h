#pragma once
// The game's content rules. Each looks at what the check loaded and reports what the game
// could not play.

#include "engine/content/content.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/content_check/content_check.h"

namespace game::content_check {

// Every level that ConfigManager.LevelAmount declares has a level configuration.
void CheckDeclaredLevelsExist(const LoadedContent& content, Report& report);
// ConfigManager.LevelAmount leads somewhere: it has chapters, each with levels, and the first
// chapter's levels after its tenth are there for the player who has finished the last chapter.
void CheckLevelSetEnds(const LoadedContent& content, Report& report);
// Every level configuration names a template with a result sequence that ends in Win.
void CheckLevelsCanBeWon(const LoadedContent& content, Report& report);
// No result sequence starts itself again, directly or through others, with no wait between.
void CheckSequencesWaitBeforeRestarting(const LoadedContent& content, Report& report);
// Every receiver id is carried by a draggable of the same tree.
void CheckReceiverIds(const LoadedContent& content, Report& report);
// Picked items have a 2D collider, and colliders belong to picked items.
void CheckItemColliders(const LoadedContent& content, Report& report);
// Every object with a snap grid lies on it (a warning: the game shows it where it is).
void CheckSnapGrid(const LoadedContent& content, Report& report);
// Every popup template has a root object, and the root carries a popup component.
void CheckPopupTemplates(const LoadedContent& content, Report& report);

// Every file of a content folder in front of the game's own replaces a file or is used.
void CheckOverlayFilesAreUsed(const LoadedContent& content, Report& report);

// Visits every object of a tree, inactive ones included, depth first.
template <class F>
void ForEachObject(const engine::SceneObject& object, F&& visit) {
    visit(object);
    const engine::Transform& t = object.GetTransform();
    for (size_t i = 0; i < t.ChildCount(); ++i) ForEachObject(t.GetChild(i)->Owner(), visit);
}
template <class F>
void ForEachObject(const engine::Template& tree, F&& visit) {
    for (const auto& root : tree.Roots()) ForEachObject(*root, visit);
}

}  // namespace game::content_check
