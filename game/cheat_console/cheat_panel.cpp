/*
 * Turns the numbers typed into the panel's boxes into calls on the game's shared managers. Each
 * action reads and converts all it needs before it changes anything, so an empty or malformed box
 * leaves the game as it was. While enabled, the panel also counts as an open popup for the
 * screen's UI manager, and heldScreen remembers which manager was told, so that the matching close
 * goes to the same one.
 */
#include "game/cheat_console/cheat_panel.h"

#include <charconv>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/core/ads/max_manager.h"
#include "game/core/data/game_data.h"
#include "game/core/scene/load_scene_manager.h"

namespace game {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The box's number less one, as the record counts from 0; false when that does not fit.
bool ToIndex(int32_t number, int32_t& index) {
    // The smallest value has no predecessor, and overflow of a signed integer is undefined
    // behaviour.
    if (number == std::numeric_limits<int32_t>::min()) return false;
    index = number - 1;
    return true;
}

}  // namespace

// Accepts one whole decimal number with blanks around it: " +12 " gives 12, while "", "12a" and
// "+-5" are refused. On failure `value` keeps what it had.
bool CheatPanel::TryParse(std::string_view text, int32_t& value) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // from_chars takes a minus sign but not a plus sign.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return false;
    int32_t parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The error code catches a text without digits and a number too large for 32 bits; the end
    // pointer catches leftovers, as in "12a", where parsing stops at the "a".
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

bool CheatPanel::Read(const engine::Ref<CheatInputField>& field, const char* name, int32_t& value) {
    const CheatInputField* box = field.Get();
    if (!box) {
        engine::log::Error(std::string("The cheat panel has no ") + name + " box");
        return false;
    }
    // Text that is no number fails without a log line, unlike a missing box, since it is ordinary
    // input.
    return TryParse(box->Text(), value);
}

void CheatPanel::HoldScreen() {
    // The screen's own manager: a screen without one gets none made for the panel.
    UIManager* ui = engine::World::Current().FindFirstActive<UIManager>();
    // heldScreen stays empty here, so OnUpdate tries again on the next frame.
    if (!ui) return;
    ui->OnPopupOpen();
    heldScreen = ui;
}

void CheatPanel::OnEnable() {
    HoldScreen();
}

void CheatPanel::OnUpdate() {
    // Empty when no manager was found yet, or when the held one went away with its screen; the
    // manager of a newly loaded screen is then told as well.
    if (!heldScreen) HoldScreen();
}

void CheatPanel::OnDisable() {
    // A manager that is already gone needs no close.
    if (UIManager* ui = heldScreen.Get()) ui->OnPopupClose();
    heldScreen.Reset();
}

void CheatPanel::OnClickLoadLevel() {
    int32_t chapter = 0, level = 0, chapterIndex = 0, levelIndex = 0;
    if (!Read(chapterIF, "chapter", chapter) || !Read(levelIF, "level", level)) return;
    // Both conversions come before the record is touched, so chapter and level change together or
    // not at all: 3 and 12 become 2 and 11.
    if (!ToIndex(chapter, chapterIndex) || !ToIndex(level, levelIndex)) return;
    GameData* data = GameData::Instance();
    if (!data) return;
    // The selection is stored before the load is requested, so it is in place when the game scene
    // starts.
    data->SelectedChapterIndex = chapterIndex;
    data->SelectedLevelIndex = levelIndex;
    LoadSceneManager::Instance()->LoadScene(SceneId::Game, LoadSceneManager::Mode::After);
    // As every other way into a level: the medium rectangle of the screen left (home, a result
    // popup, the settings) would stay over the level.
    MaxManager::Instance()->HideMRec();
}

void CheatPanel::OnClickShowAndHideUI() {
    // Asked before Instance, so that a screen without a manager is left alone.
    if (!UIManager::HasInstance()) return;
    PanelBase* panel = UIManager::Instance()->Panel();
    if (!panel) {
        engine::log::Error("The screen's UI manager has no panel to show or hide");
        return;
    }
    engine::SceneObject& object = panel->Owner();
    // ActiveSelf is the object's own switch, the same one that SetActive sets, so a second click
    // undoes the first.
    object.SetActive(!object.ActiveSelf());
}

void CheatPanel::OnClickMRec() {
    int32_t x = 0, y = 0;
    if (!Read(xIF, "x", x) || !Read(yIF, "y", y)) return;
    // The coordinates go on as typed, without the step down by one that chapter and level get;
    // negative ones are accepted.
    MaxManager::Instance()->ShowMRec(x, y);
}

// heldScreen is not listed, as it is state of the run and not a setting for content.
static engine::TypeRegistration<CheatPanel> registration("CheatPanel", [](auto& t) {
    t.Describe("The developer panel's actions: jump to a level, hide or show the screen's panel, place the "
               "medium-rectangle ad.");
    t.Field("chapterIF", &CheatPanel::chapterIF);
    t.Field("levelIF", &CheatPanel::levelIF);
    t.Field("xIF", &CheatPanel::xIF);
    t.Field("yIF", &CheatPanel::yIF);
    t.Op("OnClickLoadLevel", &CheatPanel::OnClickLoadLevel);
    t.Op("OnClickShowAndHideUI", &CheatPanel::OnClickShowAndHideUI);
    t.Op("OnClickMRec", &CheatPanel::OnClickMRec);
});

}  // namespace game
