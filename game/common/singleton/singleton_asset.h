#pragma once
// Configuration assets reached through their class: the first asset of the type among the
// resources, loaded on first use.

#include <memory>

#include "engine/content/resources.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"

namespace game {

template <class T>
class SingletonAsset : public engine::Asset {
public:
    SingletonAsset() = default;

    // The asset, or null with the error "Could not find any instances" (each time, until found).
    static std::shared_ptr<T> Instance() {
        if (auto live = instance.lock()) return live;
        auto all = engine::Engine::Current().GetResources().LoadAllResources<T>("");
        if (!all.empty()) {
            if (all.size() > 1) engine::log::Warning("Multiple instances were found");
            instance = all.front();
            return all.front();
        }
        engine::log::Error("Could not find any instances");
        return nullptr;
    }

private:
    // Weak: the asset is live while the engine's resources hold it.
    static inline std::weak_ptr<T> instance;
};

}  // namespace game
