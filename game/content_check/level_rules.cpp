// Rules of the levels: the declared ones exist, each can be won, and every receiver can be served.
#include <algorithm>
#include <set>
#include <string>

#include "engine/resources.h"
#include "game/content_check/rules.h"
#include "game/core/config_manager.h"
#include "game/gameplay/interactable/draggable.h"
#include "game/gameplay/interactable/multiple_receiver.h"
#include "game/gameplay/interactable/receiver.h"
#include "game/gameplay/level_config.h"
#include "game/gameplay/result/level_end_results.h"
#include "game/gameplay/result/result_sequence.h"

namespace game::content_check {

void CheckDeclaredLevelsExist(const LoadedContent& content, Report& report) {
    for (const Tree& tree : content.trees) {
        ForEachObject(*tree.tree, [&](const engine::SceneObject& o) {
            for (const ConfigManager* config : o.GetComponents<ConfigManager>()) {
                Place at = content.PlaceOf(*config, tree).Member("LevelAmount");
                for (size_t chapter = 0; chapter < config->LevelAmount.size(); ++chapter) {
                    int32_t count = config->LevelAmount[chapter];
                    for (int32_t level = 0; level < count; ++level) {
                        std::string path = LevelConfig::ResourcePath(static_cast<int32_t>(chapter), level);
                        if (content.resources.LoadResource<LevelConfig>(path)) continue;
                        report.Error(at.Element(chapter),
                                     "chapter " + std::to_string(chapter + 1) + " declares " +
                                         std::to_string(count) +
                                         " levels, but there is no sound level configuration at resources/" +
                                         path + ".json");
                    }
                }
            }
        });
    }
}

namespace {

bool EndsInWin(const ResultSequence& sequence) {
    return !sequence.results.empty() && dynamic_cast<const Win*>(sequence.results.back().get()) != nullptr;
}

}  // namespace

void CheckLevelsCanBeWon(const LoadedContent& content, Report& report) {
    for (const auto& config : content.resources.LoadAllResources<LevelConfig>()) {
        Place at{config->Path(), "template"};
        if (!config->levelTemplate) {
            report.Error(at, "a level configuration needs a level template");
            continue;
        }
        bool winnable = false;
        ForEachObject(*config->levelTemplate, [&](const engine::SceneObject& o) {
            for (const ResultSequence* s : o.GetComponents<ResultSequence>())
                winnable = winnable || EndsInWin(*s);
        });
        if (!winnable)
            report.Error(at, "the level template '" + config->levelTemplate->Path() +
                                 "' has no result sequence that ends in Win: the level cannot be won");
    }
}

void CheckReceiverIds(const LoadedContent& content, Report& report) {
    for (const Tree& tree : content.trees) {
        std::set<int32_t> carried;
        ForEachObject(*tree.tree, [&](const engine::SceneObject& o) {
            for (const Draggable* d : o.GetComponents<Draggable>()) carried.insert(d->Id());
        });
        auto missing = [&](int32_t id) { return id != Receiver::kAnyItem && !carried.count(id); };
        auto why = [](int32_t id) {
            return "no draggable here carries the id " + std::to_string(id) +
                   ": nothing can be dropped on it";
        };
        ForEachObject(*tree.tree, [&](const engine::SceneObject& o) {
            for (const Receiver* r : o.GetComponents<Receiver>())
                if (missing(r->Id())) report.Error(content.PlaceOf(*r, tree).Member("id"), why(r->Id()));
            for (const MultipleReceiver* r : o.GetComponents<MultipleReceiver>())
                for (size_t i = 0; i < r->Ids().size(); ++i)
                    if (missing(r->Ids()[i]))
                        report.Error(content.PlaceOf(*r, tree).Member("ids").Element(i), why(r->Ids()[i]));
        });
    }
}

}  // namespace game::content_check
