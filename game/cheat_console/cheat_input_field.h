#pragma once
// Text boxes of the cheat panel and the on-screen keypad that types into them, as a phone's
// keyboard would: a tap on a box selects it (its mark shows, and the first key then replaces its
// text); the keys add a character at the end or take the last one away. A box keeps at most
// maxLength characters. The panel reads the text as it stands.
//
// Content: { "type": "CheatInputField", "text": "1", "textTmp": "Box/Text", "selectedGo": "Box/Mark",
//            "keypad": "Keypad" }, the box's button calling CheatInputField.Select;
//          { "type": "CheatKeypad", "selected": "Box" }, the keys calling CheatKeypad.Type with
//            their character, or CheatKeypad.Erase.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_text.h"

namespace game {

class CheatKeypad;

class CheatInputField : public engine::Component {
  public:
    std::string text;
    int32_t maxLength = 6;
    engine::Ref<engine::UIText> textTmp;
    // Shown while the keypad types into this box.
    engine::Ref<engine::SceneObject> selectedGo;
    engine::Ref<CheatKeypad> keypad;

    const std::string& Text() const { return text; }
    void SetText(std::string value);

    // Makes this the box the keypad types into.
    void Select();
    // Adds `characters` at the end (replacing the text on the first key after a select), as far
    // as maxLength allows.
    void Type(const std::string& characters);
    void Erase();
    // Shows or hides the selection mark.
    void SetSelected(bool selected);

    void OnCreate() override;

  private:
    void Show();
    bool replaceOnType = false;
};

class CheatKeypad : public engine::Component {
  public:
    // The box the keys type into.
    engine::Ref<CheatInputField> selected;

    void Select(CheatInputField& field);
    void Type(const std::string& characters);
    void Erase();

    void OnCreate() override;

  private:
    CheatInputField* Selected() const;
};

}  // namespace game
