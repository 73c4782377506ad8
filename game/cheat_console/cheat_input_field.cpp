/*
 * A box and its keypad refer to each other: a tap goes from the box to the keypad, which moves the
 * selection and tells both boxes, and a key goes from the keypad to the selected box. SetText,
 * Type and Erase each finish with Show, which keeps the label equal to the text.
 */
#include "game/cheat_console/cheat_input_field.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace game {

void CheatInputField::OnCreate() {
    Show();
}

void CheatInputField::Show() {
    if (engine::UIText* label = textTmp.Get())
        label->SetText(text);
    else
        engine::log::Error("The text box " + Owner().HierarchyPath() + " has no label");
}

void CheatInputField::SetText(std::string value) {
    text = std::move(value);
    // A text set by code is kept by the next key, which adds to it.
    replaceOnType = false;
    Show();
}

void CheatInputField::Select() {
    if (CheatKeypad* pad = keypad.Get())
        pad->Select(*this);
    else
        engine::log::Error("The text box " + Owner().HierarchyPath() + " has no keypad");
}

void CheatInputField::SetSelected(bool selected) {
    if (engine::SceneObject* mark = selectedGo.Get()) mark->SetActive(selected);
    // Follows the mark both ways, so a box that loses the selection also drops a pending
    // replacement.
    replaceOnType = selected;
}

void CheatInputField::Type(const std::string& characters) {
    if (replaceOnType) text.clear();
    replaceOnType = false;
    const size_t room = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
    // The size test guards the unsigned subtraction, which would wrap for a text already longer
    // than the limit. With a limit of 6, "1234" and "567" give "123456"; the rest is dropped.
    if (text.size() < room) text += characters.substr(0, room - text.size());
    Show();
}

void CheatInputField::Erase() {
    // Erasing right after a select takes off one character, and the next key then adds to what is
    // left.
    replaceOnType = false;
    if (!text.empty()) text.pop_back();
    Show();
}

void CheatKeypad::OnCreate() {
    // The box that the content names starts out selected, so the first key replaces its initial
    // text.
    if (CheatInputField* field = selected.Get()) field->SetSelected(true);
}

CheatInputField* CheatKeypad::Selected() const {
    CheatInputField* field = selected.Get();
    if (!field) engine::log::Error("The keypad has no text box to type into");
    return field;
}

void CheatKeypad::Select(CheatInputField& field) {
    // A second tap on the selected box skips this step but still reaches SetSelected below, so the
    // next key replaces the text again.
    if (CheatInputField* old = selected.Get(); old && old != &field) old->SetSelected(false);
    selected = &field;
    field.SetSelected(true);
}

void CheatKeypad::Type(const std::string& characters) {
    if (CheatInputField* field = Selected()) field->Type(characters);
}

void CheatKeypad::Erase() {
    if (CheatInputField* field = Selected()) field->Erase();
}

static engine::TypeRegistration<CheatInputField> fieldType("CheatInputField", [](auto& t) {
    t.Describe("A text box of the developer panel that the keypad types into.");
    t.Field("text", &CheatInputField::text);
    t.Field("maxLength", &CheatInputField::maxLength);
    t.Field("textTmp", &CheatInputField::textTmp);
    t.Field("selectedGo", &CheatInputField::selectedGo);
    t.Field("keypad", &CheatInputField::keypad);
    t.Op("Select", &CheatInputField::Select);
});

// Select is not offered to content here, because it needs a box; content goes through the box's
// own Select.
static engine::TypeRegistration<CheatKeypad> keypadType("CheatKeypad", [](auto& t) {
    t.Describe("The on-screen keys that type into the selected box of the developer panel.");
    t.Field("selected", &CheatKeypad::selected);
    t.Op("Type", &CheatKeypad::Type);
    t.Op("Erase", &CheatKeypad::Erase);
});

}  // namespace game
