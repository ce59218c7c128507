// The text field: focus by pointer, typing through text events, and the callback on focus loss.
#include "UiScene.h"
#include "platform/input/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

using eng::Key;
using eng::Vec2;
using uitest::kOk;

namespace {
const Vec2 kField{360, 740};
const Vec2 kElsewhere{360, 660};
}  // namespace

TEST(UiInputField, TypingAndLeavingCallsBackWithTheText) {
    struct Case {
        const char* what;
        std::vector<std::string> typed;
        int backspaces;
        std::string text;
    };
    const Case cases[] = {
        {"a name", {"An", "na"}, 0, "Anna"},
        {"nothing typed", {}, 0, ""},
        {"all erased", {"Bo"}, 3, ""},
        {"a two-byte letter erased whole", {"Zo\xC3\xAB"}, 1, "Zo"},
        {"cut at the limit of 8", {"Maximilian"}, 0, "Maximili"},
        {"newlines dropped", {"A\nB"}, 0, "AB"},
    };
    for (const auto& c : cases) {
        uitest::UiScene s;
        auto& field = s.get<eng::InputField>("NameField");
        s.input->injectClick(kField);
        s.frame();
        ASSERT_TRUE(field.focused()) << c.what;
        for (const auto& t : c.typed) s.input->injectText(t);
        for (int i = 0; i < c.backspaces; ++i)
            s.input->injectKeyDown(Key::Backspace), s.input->injectKeyUp(Key::Backspace);
        s.frame();
        EXPECT_EQ(field.text, c.text) << c.what;
        EXPECT_TRUE(s.calls().empty()) << c.what;
        s.input->injectClick(kElsewhere);
        s.frame();
        EXPECT_FALSE(field.focused()) << c.what;
        EXPECT_EQ(s.calls(), std::vector<std::string>{"Named '" + c.text + "'"}) << c.what;
    }
}

TEST(UiInputField, FocusEndsOnReturnOrAPressOnAButton) {
    uitest::UiScene s;
    auto& field = s.get<eng::InputField>("NameField");
    auto& label = s.get<eng::Text>("FieldText");
    auto& hint = s.object("FieldHint");
    // Unfocused and empty: the hint shows; text typed while unfocused goes nowhere.
    s.input->injectText("x");
    s.frame();
    EXPECT_EQ(field.text, "");
    EXPECT_TRUE(hint.activeSelf());

    s.input->injectClick(kField);
    s.input->injectText("Lu");
    s.frame();
    EXPECT_EQ(label.text, "Lu|");
    EXPECT_FALSE(hint.activeSelf());
    s.input->injectKeyDown(Key::Return);
    s.frame();
    EXPECT_EQ(label.text, "Lu");
    EXPECT_EQ(s.calls(), std::vector<std::string>{"Named 'Lu'"});

    // Pressing a button while typing: the field reports first, then the button clicks.
    s.input->injectClick(kField);
    s.input->injectText("ke");
    s.input->injectClick(kOk);
    s.frame();
    EXPECT_EQ(s.calls(), (std::vector<std::string>{"Named 'Lu'", "Named 'Luke'", "Hit 7", "Named 'from button'"}));

    // A second press on the focused field keeps the focus without a callback.
    s.input->injectClick(kField);
    s.input->injectClick(kField);
    s.frame();
    EXPECT_TRUE(field.focused());
    EXPECT_EQ(s.calls().size(), 4u);
    // Hiding a focused field drops the focus quietly.
    field.gameObject().setActive(false);
    EXPECT_FALSE(field.focused());
    EXPECT_EQ(s.ui->focusedField(), nullptr);
    s.input->injectClick(kElsewhere);
    s.frame();
    EXPECT_EQ(s.calls().size(), 4u);
}
