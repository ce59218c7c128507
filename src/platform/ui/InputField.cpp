/*
 * Edits a UTF-8 string from typed input and mirrors it into an optional label and placeholder.
 * Focus goes through UiSystem when the engine has one and is switched locally otherwise. Text
 * edits and setFocusedFlag finish in refreshLabel, which the late tick repeats to catch direct
 * writes to the text.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Engine.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace eng {

namespace {
// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "aé" is three bytes but
// counts as 2.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

void InputField::focus() {
    if (!interactable || focused_) return;
    if (auto* ui = engine().findSubsystem<UiSystem>()) {
        ui->setFocus(this);
    } else {
        setFocusedFlag(true);
    }
}

void InputField::unfocus() {
    if (!focused_) return;
    auto* ui = engine().findSubsystem<UiSystem>();
    if (ui && ui->focusedField() == this) {
        ui->setFocus(nullptr);
    } else {
        // The flag is cleared before the bindings run, so a callee sees the field unfocused and a
        // nested unfocus() returns at once.
        setFocusedFlag(false);
        invokeAll(*this, "onEndEdit", onEndEdit, text);
    }
}

// Applies the limit per code point, so a multi-byte character is never cut: with limit 5 and "abc"
// present, typing "defg" adds only "de".
void InputField::type(const std::string& utf8) {
    size_t count = codePoints(text);
    size_t i = 0;
    while (i < utf8.size()) {
        // One code point: its lead byte and the continuation bytes that follow.
        size_t j = i + 1;
        while (j < utf8.size() && (static_cast<unsigned char>(utf8[j]) & 0xC0) == 0x80) ++j;
        const char lead = utf8[i];
        if (lead != '\n' && lead != '\r') {
            if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
            text.append(utf8, i, j - i);
            ++count;
        }
        i = j;
    }
    refreshLabel();
}

void InputField::backspace() {
    if (text.empty()) return;
    // Steps back over continuation bytes to the lead byte, so a two-byte "é" goes as a whole; end
    // > 0 keeps the index inside the string.
    size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.erase(end);
    refreshLabel();
}

void InputField::onStart() { refreshLabel(); }

void InputField::onLateTick() { refreshLabel(); }

void InputField::onPointerDown(const PointerEvent&) { focus(); }

void InputField::onDisable() {
    // Leaving the scene or hiding the panel drops the focus quietly: the callee may be going too.
    if (!focused_) return;
    if (auto* ui = engine().findSubsystem<UiSystem>(); ui && ui->focusedField() == this) ui->dropFocus();
    focused_ = false;
}

void InputField::setFocusedFlag(bool on) {
    focused_ = on;
    refreshLabel();
}

void InputField::refreshLabel() {
    if (Text* label = textComponent.tryGet()) {
        std::string shown = focused_ ? text + "|" : text;
        // This runs on every late tick, so the label and placeholder are written only when
        // something differs.
        if (label->text != shown) label->text = std::move(shown);
    }
    if (GameObject* p = placeholder.tryGet()) {
        const bool show = text.empty() && !focused_;
        if (p->activeSelf() != show) p->setActive(show);
    }
}

}  // namespace eng
