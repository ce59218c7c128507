#pragma once
// The UI test scene (tests/fixtures/ui_panel.json) loaded into a real engine with input installed,
// and a probe component whose by-name methods record what the UI called.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "support/TestSupport.h"

namespace uitest {

/// A point on the fixture's "Ok" button, in canvas units.
inline const eng::Vec2 kOk{300, 320};

// Bindings reach these methods by the names registered in reflect. Hit and Named each leave one
// entry per call, in call order; Boom leaves none because it throws.
class UiProbe : public eng::Component {
public:
    std::vector<std::string> calls;
    void Hit(int n) { calls.push_back("Hit " + std::to_string(n)); }
    void Named(std::string s) { calls.push_back("Named '" + s + "'"); }
    void Boom() { throw std::runtime_error("boom"); }
    static void reflect(eng::TypeBuilder<UiProbe>& t) {
        t.method("Hit", &UiProbe::Hit).method("Named", &UiProbe::Named).method("Boom", &UiProbe::Boom);
    }
};

/// Every captured log line, one per line, for failure messages.
inline std::string joined(const eng::LogCapture& log) {
    std::string out;
    for (const auto& l : log.lines()) out += l.text + "\n";
    return out;
}

struct UiScene {
    std::unique_ptr<eng::Engine> engine = test::makeEngine();
    eng::Input* input = nullptr;
    eng::UiSystem* ui = nullptr;

    explicit UiScene(const std::string& scene = "ui_panel.json") {
        eng::registerUiTypes(engine->types());
        // Types go in before loadNow, so that the scene's components can be resolved by name.
        engine->types().add<UiProbe>("UiProbe");
        input = &eng::installInput(*engine, true);
        ui = &engine->subsystem<eng::UiSystem>();
        if (!engine->scenes().loadNow(scene)) {
            std::string why;
            for (const auto& l : engine->scenes().lastErrors()) why += l + "\n";
            // ADD_FAILURE marks the test as failed without stopping it, so construction goes on
            // and a later object() may throw.
            ADD_FAILURE() << "scene did not load:\n" << why;
        }
        engine->frame(0.02);
    }
    eng::GameObject& object(const std::string& name) const {
        eng::GameObject* o = engine->find(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    template <class T>
    T& get(const std::string& name) const {
        return object(name).requireComponent<T>();
    }
    std::vector<std::string>& calls() const { return get<UiProbe>("Receiver").calls; }
    void frame() const { engine->frame(0.02); }
};

}  // namespace uitest
