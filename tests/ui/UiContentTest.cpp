// What the loader reports for UI content that does not fit its fields.
#include "UiScene.h"

TEST(UiContent, BadBindingsAndNamesAreReportedWithTheirObject) {
    auto engine = test::makeEngine();
    eng::registerUiTypes(engine->types());
    eng::installInput(*engine, true);
    ASSERT_FALSE(engine->scenes().loadNow("ui_bad_content.json"));
    std::string all;
    for (const auto& l : engine->scenes().lastErrors()) all += l + "\n";
    const char* expected[][2] = {
        {"object 'a'", "unknown binding key 'args'"},
        {"object 'b'", "needs a \"method\""},
        {"object 'c'", "no object with id 'nobody'"},
        {"object 'd'", "no component Image"},
        {"object 'e'", "\"Left\", \"Center\", \"Right\""},
        {"object 'f'", "\"Fixed\", \"Floating\""},
    };
    for (const auto& [object, message] : expected) {
        bool found = false;
        for (const auto& l : engine->scenes().lastErrors())
            found |= l.find(object) != std::string::npos && l.find(message) != std::string::npos;
        EXPECT_TRUE(found) << object << " " << message << " not in:\n" << all;
    }
}
