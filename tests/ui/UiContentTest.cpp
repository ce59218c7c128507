// What the loader reports for UI content that does not fit its fields.
#include "UiScene.h"
#include "platform/ui/Button.h"

// Checks UI content from two sides: a scene with bad fields must fail to load and name the
// offending objects, and a copied button must call the component inside its own copy. The first
// test builds a bare engine, because the UiScene constructor reports a failed load as a test
// failure. The second starts from the loaded UiScene.
TEST(UiContent, BadBindingsAndNamesAreReportedWithTheirObject) {
    auto engine = test::makeEngine();
    eng::registerUiTypes(engine->types());
    eng::installInput(*engine, true);
    ASSERT_FALSE(engine->scenes().loadNow("ui_bad_content.json"));
    std::string all;
    for (const auto& l : engine->scenes().lastErrors()) all += l + "\n";
    const char* expected[][2] = {
        {"object 'a'", "unknown binding key 'args'"},      {"object 'b'", "needs a \"method\""},
        {"object 'c'", "no object with id 'nobody'"},      {"object 'd'", "no component Image"},
        {"object 'e'", "\"Left\", \"Center\", \"Right\""}, {"object 'f'", "\"Fixed\", \"Floating\""},
    };
    for (const auto& [object, message] : expected) {
        bool found = false;
        for (const auto& l : engine->scenes().lastErrors())
            found |= l.find(object) != std::string::npos && l.find(message) != std::string::npos;
        EXPECT_TRUE(found) << object << " " << message << " not in:\n" << all;
    }
}

TEST(UiContent, CopiedButtonsCallTheirOwnCopies) {
    uitest::UiScene s;
    auto& original = s.object("Ok");
    auto& inner = s.engine->createObject("Inner", &original.transform());
    auto& innerProbe = inner.addComponent<uitest::UiProbe>();
    auto& receiver = s.object("Receiver");
    // One target lies under the button and one outside it, so copying must redirect the first and
    // keep the second. The null component leaves Hit to be found on Receiver.
    original.requireComponent<eng::Button>().onClick = {{&inner, &innerProbe, "Hit", 1},
                                                        {&receiver, nullptr, "Hit", 2}};

    auto& copy = s.engine->instantiate(original, nullptr, nullptr, &s.object("Panel").transform());
    copy.requireComponent<eng::Button>().click();
    auto* copiedProbe = copy.transform().children().back()->gameObject().getComponent<uitest::UiProbe>();
    ASSERT_NE(copiedProbe, nullptr);
    EXPECT_EQ(copiedProbe->calls, std::vector<std::string>{"Hit 1"});  // inside the copy: remapped
    EXPECT_TRUE(innerProbe.calls.empty());
    EXPECT_EQ(s.calls(), std::vector<std::string>{"Hit 2"});  // outside: unchanged
}
