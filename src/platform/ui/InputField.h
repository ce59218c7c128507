#pragma once
// A one-line text field. A press on it gives it the focus (and starts SDL text input); typed text
// is appended, Backspace removes the last character. It loses the focus when the pointer goes down
// anywhere else or on Return; then its onEndEdit bindings are called with the text as their
// argument (an empty text too). Disabling a focused field drops the focus without a call.
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBinding.h"
#include "platform/ui/UiInteractive.h"

namespace eng {

class Text;

class InputField : public UiInteractive {
public:
    /// The field's text (UTF-8).
    std::string text;
    /// Largest number of characters (code points); 0 for no limit.
    int characterLimit = 0;
    bool interactable = true;
    /// The label that shows the text (a caret "|" follows it while focused). Optional.
    Ref<Text> textComponent;
    /// An object shown only while the text is empty and the field is not focused. Optional.
    Ref<GameObject> placeholder;
    /// Called with the text when the field loses the focus.
    std::vector<UiBinding> onEndEdit;

    bool focused() const { return focused_; }
    /// Takes the focus (the previously focused field loses it first).
    void focus();
    /// Gives the focus up, calling onEndEdit.
    void unfocus();
    /// Appends typed UTF-8 text, respecting the character limit (newlines are dropped).
    void type(const std::string& utf8);
    /// Removes the last character (one UTF-8 code point).
    void backspace();

    void onStart() override;
    /// Keeps the label in step with `text` when code changes it.
    void onLateTick() override;
    void onPointerDown(const PointerEvent& e) override;
    void onDisable() override;

    static void reflect(TypeBuilder<InputField>& t) {
        t.field("text", &InputField::text)
            .field("characterLimit", &InputField::characterLimit)
            .field("interactable", &InputField::interactable)
            .field("textComponent", &InputField::textComponent)
            .field("placeholder", &InputField::placeholder)
            .field("onEndEdit", &InputField::onEndEdit);
    }

    /// UI use: sets the flag and refreshes the label without calling anything.
    void setFocusedFlag(bool on);
    /// Writes text (and caret) into the label and shows or hides the placeholder.
    void refreshLabel();

private:
    bool focused_ = false;
};

}  // namespace eng
