#include "app/level_player.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/world_text.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/services.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/object_screen_point.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "game/common/utils/schedule_utils.h"
#include "game/core/ads/max_manager.h"
#include "game/core/data/game_data.h"
#include "game/gameplay/interactable/assemblable.h"
#include "game/gameplay/interactable/clickable.h"
#include "game/gameplay/interactable/draggable.h"
#include "game/gameplay/interactable/multiple_receiver.h"
#include "game/gameplay/interactable/multiple_win_condition.h"
#include "game/gameplay/interactable/player.h"
#include "game/gameplay/interactable/receiver.h"
#include "game/gameplay/interactable/routine_host.h"
#include "game/gameplay/item_tray/sprite_horizontal_element.h"
#include "game/gameplay/item_tray/sprite_horizontal_group.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/sprite_animation.h"
#include "game/ui/base/popup_base.h"
#include "game/ui/base/ui_manager.h"

namespace app::solve {

namespace {

// The game scene's start routine loads the level on its third frame; a level that has not
// appeared long after that is not coming.
constexpr int kMaxStartFrames = 120;
constexpr float kRayLength = 100;
// Drop points tried for a drop onto nothing: a grid over the screen.
constexpr int kGridColumns = 9;
constexpr int kGridRows = 16;

std::string Number(float v) {
    std::ostringstream s;
    s << std::round(v * 100) / 100;
    return s.str();
}

// A word of an input script: quoted when it holds a space or a '#'.
std::string ScriptWord(const std::string& s) {
    return s.find_first_of(" \t#") == std::string::npos ? s : "\"" + s + "\"";
}

// Values in a state key, rounded to what the eye can tell apart.
long Rounded(float v, float steps) {
    return std::lround(static_cast<double>(v) * steps);
}

// The path that tap-object and drag-object would name the object by, or empty when the path
// leads elsewhere (a sibling of the same name comes first) or cannot be written in a script.
std::string NamedPath(const engine::SceneObject& o) {
    std::string path = o.HierarchyPath();
    if (path.find('"') != std::string::npos) return {};
    return engine::World::Current().FindObject(path) == &o ? path : std::string();
}

bool OnScreen(engine::Vec2 p) {
    const engine::Device& d = engine::Engine::Current().GetDevice();
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(d.ScreenWidth()) &&
           p.y < static_cast<float>(d.ScreenHeight());
}

bool AimAt(const engine::SceneObject& o, engine::Vec2& out) {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    out = camera->WorldToScreenPoint(o.GetTransform().Position()).XY();
    return OnScreen(out);
}

bool HasEnabledCollider(const engine::SceneObject& o) {
    for (const engine::Collider2D* c : o.GetComponents<engine::Collider2D>())
        if (c->Enabled()) return true;
    return false;
}

bool IsHost(const engine::SceneObject& o) {
    return o.GetComponent<game::RoutineHost>() != nullptr;
}

// Everything below an object, depth first.
template <class F>
void VisitTree(engine::SceneObject& o, F& visit) {
    visit(o);
    engine::Transform& t = o.GetTransform();
    for (size_t i = 0; i < t.ChildCount(); ++i)
        if (engine::Transform* child = t.GetChild(i)) VisitTree(child->Owner(), visit);
}

// Every object of the loaded scenes (not those kept across scene loads: the core's managers).
template <class F>
void VisitScenes(F&& visit) {
    for (const auto& scene : engine::World::Current().LoadedScenes())
        for (const auto& root : scene->Roots()) VisitTree(*root, visit);
}

game::Player* ThePlayer() {
    return engine::World::Current().FindFirstActive<game::Player>();
}

}  // namespace

std::string Action::Describe() const {
    switch (kind) {
        case Kind::Tap:
            return "tap " + path;
        case Kind::Drag:
            return "drag " + path + " onto " + toPath;
        case Kind::DragToNothing:
            return "drag " + path + " onto nothing";
        case Kind::Button:
            return "press " + path;
    }
    return {};
}

std::string Action::ScriptLine(double dragSeconds) const {
    std::ostringstream seconds;
    seconds << dragSeconds;
    auto point = [](engine::Vec2 p) { return Number(p.x) + " " + Number(p.y); };
    switch (kind) {
        case Kind::Tap:
        case Kind::Button:
            return named ? "tap-object " + ScriptWord(path) : "tap " + point(from) + "  # " + path;
        case Kind::Drag:
            if (named) return "drag-object " + ScriptWord(path) + " " + ScriptWord(toPath) + " " + seconds.str();
            return "drag " + point(from) + " " + point(to) + " " + seconds.str() + "  # " + path + " onto " + toPath;
        case Kind::DragToNothing:
            return "drag " + point(from) + " " + point(to) + " " + seconds.str() + "  # " + path + " onto nothing";
    }
    return {};
}

LevelPlayer::LevelPlayer(engine::Engine& engine, game::LevelPosition level) : engine_(engine), level_(level) {}

void LevelPlayer::Step() {
    engine_.RunFrame();
}

bool LevelPlayer::RunFrame() {
    if (quit_) return false;
    Step();
    return true;
}

double LevelPlayer::Seconds() {
    return engine_.GetClock().Realtime();
}

bool LevelPlayer::Restart(std::string& error) {
    quit_ = false;
    restTimedOut_ = false;
    // What a scene switch does before the old scene goes: nothing of the last try runs on. And
    // what the result popups do before they switch: the medium rectangle that they show goes,
    // which would otherwise lie over the next try and take its taps.
    engine::StopAllTweens(false);
    game::ScheduleUtils::StopAllRoutines();
    // A try is a level played afresh, not the one after a chapter that an earlier try finished.
    game::LevelManager::ForgetFinishedChapter();
    if (auto* services = engine::services::ServicesSystem::Current()) {
        const auto views = services->Screen().Views();
        if (std::any_of(views.begin(), views.end(),
                        [](const auto& v) { return v.format == engine::services::AdFormat::MRec; }))
            game::MaxManager::Instance()->HideMRec();
    }
    game::GameData* record = game::GameData::Instance();
    if (!record) {
        error = "the game has no record to play with";
        return false;
    }
    // A player who has reached this level, and nothing else.
    game::GameData fresh;
    fresh.CurrentChapterIndex = fresh.SelectedChapterIndex = level_.chapter;
    fresh.CurrentLevelIndex = fresh.SelectedLevelIndex = level_.level;
    fresh.CurrentChapter1LevelIndex = level_.chapter == 0 ? level_.level : game::kFirstChapterLevels - 1;
    fresh.IsDoneChapter2 = level_.chapter == 0 && level_.level >= game::kFirstChapterLevels;
    *record = fresh;
    if (!engine_.Scenes().LoadNow("Game")) {
        error = "the game scene does not load";
        return false;
    }
    int64_t frames = 0;
    for (;; ++frames) {
        const auto* manager = engine::World::Current().FindFirstActive<game::LevelManager>();
        if (manager && manager->LevelConfig() && manager->LevelConfig()->levelTemplate) break;
        if (frames >= kMaxStartFrames) {
            error = "the level does not start: there is no level configuration with a template at resources/" +
                    game::LevelConfig::ResourcePath(level_.chapter, level_.level) + ".json";
            return false;
        }
        Step();
    }
    startFrames_ = frames + RunToRest();
    return true;
}

ActionFrames LevelPlayer::Perform(const Action& action) {
    restTimedOut_ = false;
    ActionFrames frames;
    auto step = [&] {
        Step();
        ++frames.gesture;
        return true;
    };
    switch (action.kind) {
        case Action::Kind::Tap:
        case Action::Kind::Button:
            engine::input::PlayTap(action.from, step);
            break;
        case Action::Kind::Drag:
        case Action::Kind::DragToNothing:
            engine::input::PlayDrag(action.from, action.to, kDragSeconds, step);
            break;
    }
    frames.rest = RunToRest();
    return frames;
}

Outcome LevelPlayer::CurrentOutcome() const {
    const auto* manager = engine::World::Current().FindFirstActive<game::LevelManager>();
    if (!manager || !manager->HasEnded()) return Outcome::Playing;
    // A loss counts a fail; a win sets the count back to 0. The level started with none.
    const game::GameData* record = game::GameData::Instance();
    return record && record->FailCount > 0 ? Outcome::Lost : Outcome::Won;
}

bool LevelPlayer::AtRest() const {
    if (const auto* host = engine::World::Current().FindFirstActive<game::RoutineHost>();
        host && host->RunningRoutines() > 0)
        return false;
    if (const auto* delays = game::ScheduleUtils::Scheduler(); delays && delays->RunningRoutines() > 0)
        return false;
    if (const auto* tweens = engine::TweenSystem::Current(); tweens && tweens->PlayingCount() > 0) return false;
    if (const auto* input = engine::InputSystem::Current(); input && input->QueuedCount() > 0) return false;
    if (const game::Player* player = ThePlayer(); player && player->IsDragging()) return false;
    return !engine_.Scenes().IsLoading();
}

int64_t LevelPlayer::RunToRest() {
    int64_t frames = 0;
    int quiet = 0;
    while (CurrentOutcome() == Outcome::Playing) {
        // Quiet in two frames in a row: what a frame switched on has started its work by then.
        quiet = AtRest() ? quiet + 1 : 0;
        if (quiet >= 2) break;
        if (frames >= kMaxRestFrames) {
            restTimedOut_ = true;
            break;
        }
        Step();
        ++frames;
    }
    return frames;
}

std::vector<Action> LevelPlayer::Actions() {
    std::vector<Action> out;
    if (CurrentOutcome() != Outcome::Playing) return out;
    AddButtonActions(out);
    // The pointer does nothing in the level while a popup is open.
    if (out.empty()) {
        const auto* ui = engine::World::Current().FindFirstActive<game::UIManager>();
        if (!ui || !ui->HasOpenPopup()) AddItemActions(out);
    }
    return out;
}

void LevelPlayer::AddButtonActions(std::vector<Action>& out) {
    for (const game::PopupBase* popup : engine::World::Current().FindAllActive<game::PopupBase>()) {
        if (!popup->IsOpen()) continue;
        auto visit = [&](engine::SceneObject& o) {
            const auto* button = o.GetComponent<engine::UIButton>();
            if (!button || !button->IsInteractable()) return;
            Action a{Action::Kind::Button, NamedPath(o), "", {}, {}, true};
            std::string error;
            if (!a.path.empty() && engine::ObjectScreenPoint(a.path, a.from, error) && OnScreen(a.from))
                out.push_back(std::move(a));
        };
        VisitTree(popup->Owner(), visit);
    }
}

void LevelPlayer::AddItemActions(std::vector<Action>& out) {
    game::Player* player = ThePlayer();
    if (!player || !player->Enabled()) return;
    struct Place {
        engine::SceneObject* object;
        engine::Vec2 at;
    };
    std::vector<Place> taps, drags;
    struct Target {
        engine::SceneObject* object;
        engine::Vec2 at;
        std::vector<const game::Receiver*> receivers;
        std::vector<const game::MultipleReceiver*> multiples;
    };
    std::vector<Target> targets;
    VisitScenes([&](engine::SceneObject& o) {
        if (!o.ActiveInHierarchy() || !HasEnabledCollider(o)) return;
        engine::Vec2 at;
        if (!AimAt(o, at)) return;
        auto receivers = o.GetComponents<game::Receiver>();
        auto multiples = o.GetComponents<game::MultipleReceiver>();
        if (!receivers.empty() || !multiples.empty())
            targets.push_back({&o, at, {receivers.begin(), receivers.end()}, {multiples.begin(), multiples.end()}});
        // What the pointer picks there is what a press on the object does, so an item drawn
        // under another waits until the one on top is out of the way.
        const game::ISorting* top = player->TopAt({at.x, at.y, 0});
        if (!top) return;
        const auto* component = dynamic_cast<const engine::Component*>(top);
        if (!component || &component->Owner() != &o) return;
        if (dynamic_cast<const game::Clickable*>(top))
            taps.push_back({&o, at});
        else if (dynamic_cast<const game::Draggable*>(top))
            drags.push_back({&o, at});
    });
    auto named = [](const engine::SceneObject& o, std::string& path) {
        path = NamedPath(o);
        if (!path.empty()) return true;
        path = o.HierarchyPath();
        return false;
    };
    for (const Place& p : taps) {
        Action a{Action::Kind::Tap, "", "", p.at, {}, true};
        a.named = named(*p.object, a.path);
        out.push_back(std::move(a));
    }
    for (const Place& p : drags) {
        const auto* draggable = p.object->GetComponent<game::Draggable>();
        Action base{Action::Kind::Drag, "", "", p.at, {}, true};
        base.named = named(*p.object, base.path);
        for (const Target& t : targets) {
            if (t.object == p.object) continue;
            bool accepts = std::any_of(t.receivers.begin(), t.receivers.end(),
                                       [&](const auto* r) { return r->Accepts(draggable->Id()); }) ||
                           std::any_of(t.multiples.begin(), t.multiples.end(),
                                       [&](const auto* r) { return r->Accepts(draggable->Id()); });
            if (!accepts) continue;
            Action a = base;
            a.to = t.at;
            a.named = named(*t.object, a.toPath) && base.named;
            out.push_back(std::move(a));
        }
        Action nowhere = base;
        nowhere.kind = Action::Kind::DragToNothing;
        nowhere.named = false;
        if (EmptyPoint(*p.object, nowhere.to)) out.push_back(std::move(nowhere));
    }
}

bool LevelPlayer::EmptyPoint(const engine::SceneObject& dragged, engine::Vec2& out) const {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    const engine::Device& d = engine_.GetDevice();
    std::vector<engine::RaycastHit2D> hits;
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            engine::Vec2 at{(static_cast<float>(column) + 0.5f) * static_cast<float>(d.ScreenWidth()) / kGridColumns,
                            (static_cast<float>(row) + 0.5f) * static_cast<float>(d.ScreenHeight()) / kGridRows};
            engine::Ray ray = camera->ScreenPointToRay({at.x, at.y, 0});
            engine::RaycastAll(ray.origin.XY(), ray.direction.XY(), kRayLength, hits);
            bool empty = std::all_of(hits.begin(), hits.end(), [&](const engine::RaycastHit2D& h) {
                return !h.collider || &h.collider->Owner() == &dragged;
            });
            if (empty) {
                out = at;
                return true;
            }
        }
    }
    return false;
}

std::string LevelPlayer::KeyOf(const std::vector<StateEntry>& entries) {
    std::string key;
    for (const auto& entry : entries) key += entry.text + "\n";
    return key;
}

std::string LevelPlayer::StateKey() const {
    return KeyOf(StateEntries());
}

std::vector<StateEntry> LevelPlayer::StateEntries() const {
    std::vector<StateEntry> entries;
    VisitScenes([&](engine::SceneObject& o) {
        if (IsHost(o)) return;
        const std::string path = o.HierarchyPath();
        // Counters matter while their objects are off too.
        int index = 0;
        for (const auto* a : o.GetComponents<game::Assemblable>())
            entries.push_back(
                StateEntry::Counter(path, "#" + std::to_string(index++) + " parts", a->Amount(), a->componentAmount));
        for (const auto* w : o.GetComponents<game::MultipleWinCondition>())
            entries.push_back(StateEntry::Counter(path, "#" + std::to_string(index++) + " wants", w->amount, 0));
        // Otherwise what is off is not seen, whether it is there or not (a popup is made on its
        // first opening and then kept hidden).
        if (!o.ActiveInHierarchy()) return;
        std::ostringstream e;
        e << path;
        const engine::Transform& t = o.GetTransform();
        // The item bar lays its elements out by the order they came in; which items it holds is
        // what counts.
        if (!o.GetComponent<game::SpriteHorizontalElement>()) {
            engine::Vec3 p = t.Position();
            engine::Quat q = t.Rotation();
            if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
            engine::Vec3 s = t.LocalScale();
            e << " at " << Rounded(p.x, 100) << "," << Rounded(p.y, 100) << " turn " << Rounded(q.z, 1000) << ","
              << Rounded(q.w, 1000) << "," << Rounded(q.x, 1000) << "," << Rounded(q.y, 1000) << " size "
              << Rounded(s.x, 100) << "," << Rounded(s.y, 100);
        }
        const bool animated = o.GetComponent<game::SpriteAnimation>() != nullptr;
        for (const auto* sr : o.GetComponents<engine::SpriteRenderer>()) {
            e << " sprite " << sr->Enabled() << " " << sr->sortingOrder << " " << Rounded(sr->color.r, 100) << ","
              << Rounded(sr->color.g, 100) << "," << Rounded(sr->color.b, 100) << "," << Rounded(sr->color.a, 100)
              << " " << sr->flipX << sr->flipY;
            // A looping animation changes its picture all the time; the animation itself is the state.
            if (!animated && sr->sprite) e << " " << sr->sprite->Path();
        }
        for (const auto* c : o.GetComponents<engine::Collider2D>()) e << " collider " << c->Enabled();
        for (const auto* text : o.GetComponents<engine::WorldText>()) e << " text " << text->text;
        for (const auto* text : o.GetComponents<engine::UIText>()) e << " text " << text->text;
        for (const auto* player : o.GetComponents<game::Player>()) e << " player " << player->Enabled();
        for (const auto* group : o.GetComponents<game::SpriteHorizontalGroup>()) {
            std::vector<std::string> names;
            for (const auto& element : group->Elements())
                if (const auto* el = element.Get()) names.push_back(el->Name());
            std::sort(names.begin(), names.end());
            e << " holds";
            for (const auto& n : names) e << " " << n;
        }
        entries.push_back({path, e.str(), false, {}, 0, 0});
    });
    // Objects that left their parents (an item flying into a slot) come last among the roots in
    // the order they left: sorted, two equal states read the same.
    std::sort(entries.begin(), entries.end(), [](const StateEntry& a, const StateEntry& b) { return a.text < b.text; });
    return entries;
}

std::vector<std::string> LevelPlayer::ObjectsAt(engine::Vec2 screen) const {
    std::vector<std::string> out;
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return out;
    engine::Ray ray = camera->ScreenPointToRay({screen.x, screen.y, 0});
    std::vector<engine::RaycastHit2D> hits;
    engine::RaycastAll(ray.origin.XY(), ray.direction.XY(), kRayLength, hits);
    for (const auto& h : hits)
        if (h.collider) out.push_back(h.collider->Owner().HierarchyPath());
    return out;
}

std::vector<std::string> LevelPlayer::ItemObjects() const {
    std::vector<std::string> out;
    VisitScenes([&](engine::SceneObject& o) {
        if (o.GetComponent<game::Clickable>() || o.GetComponent<game::Draggable>() || o.GetComponent<game::Receiver>() ||
            o.GetComponent<game::MultipleReceiver>())
            out.push_back(o.HierarchyPath());
    });
    return out;
}

std::vector<std::string> LevelPlayer::CoveringObjects() {
    std::vector<std::string> out;
    game::Player* player = ThePlayer();
    if (!player) return out;
    VisitScenes([&](engine::SceneObject& o) {
        if (!o.ActiveInHierarchy() || !HasEnabledCollider(o)) return;
        if (!o.GetComponent<game::Clickable>() && !o.GetComponent<game::Draggable>()) return;
        engine::Vec2 at;
        if (!AimAt(o, at)) return;
        const auto* component = dynamic_cast<const engine::Component*>(player->TopAt({at.x, at.y, 0}));
        if (component && &component->Owner() == &o) return;
        for (auto& path : ObjectsAt(at)) out.push_back(std::move(path));
    });
    return out;
}

}  // namespace app::solve
