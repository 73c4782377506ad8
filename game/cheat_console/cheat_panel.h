#pragma once
// The cheat console's actions. The jump changes only the record's selected chapter and level
// (the boxes count from 1) and loads the game scene, which plays whatever the record selects; the
// numbers are not held against the levels that exist, and nothing is saved here (the scene switch
// saves). It hides the medium rectangle, as every other way into a level does. The panel toggle shows or hides the current screen's main panel, where the screen has a
// UI manager. The ad action places the medium rectangle's top-left corner at (x, y),
// density-independent units from the screen's top-left corner. A box whose text is not a whole
// number makes its action do nothing.
//
// While the panel is open it counts as an open popup of the screen's UI manager, so that a level
// below does not take the taps meant for the panel (a tap on Go could otherwise win or lose the
// level and so change more of the record than the selection). After a jump the new screen's
// manager is held from the panel's next frame on.
//
// Content: { "type": "CheatPanel", "chapterIF": "...", "levelIF": "...", "xIF": "...", "yIF": "..." }

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/cheat_console/cheat_input_field.h"
#include "game/ui/base/ui_manager.h"

namespace game {

class CheatPanel : public engine::Component {
  public:
    engine::Ref<CheatInputField> chapterIF;
    engine::Ref<CheatInputField> levelIF;
    engine::Ref<CheatInputField> xIF;
    engine::Ref<CheatInputField> yIF;

    void OnClickLoadLevel();
    void OnClickShowAndHideUI();
    void OnClickMRec();

    // A signed decimal 32-bit integer, with blanks around it allowed; false for anything else.
    static bool TryParse(std::string_view text, int32_t& value);

    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;

  private:
    // Counts the panel as an open popup of the screen's UI manager, if the screen has one.
    void HoldScreen();
    engine::Ref<UIManager> heldScreen;

    // The box's number; false (with an error line for a missing box) when there is none.
    static bool Read(const engine::Ref<CheatInputField>& field, const char* name, int32_t& value);
};

}  // namespace game
