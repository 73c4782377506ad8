#pragma once
// Waiting for an asynchronous engine operation inside a routine:
//
//   co_await AsyncOperationExtensions::ToTask(scenes.LoadAsync("Home"));

#include <memory>

#include "engine/core/routine.h"
#include "engine/scene/scene_manager.h"

namespace game::AsyncOperationExtensions {

// A wait that ends once the scene load has finished (its activation included); at once for an
// absent load.
inline engine::WaitUntil ToTask(std::shared_ptr<engine::SceneLoad> operation) {
    return engine::WaitUntil(
        [operation = std::move(operation)] { return !operation || operation->IsDone(); });
}

}  // namespace game::AsyncOperationExtensions
