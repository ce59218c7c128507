// The program's wiring is one plain list of libraries. These tests read the sources and fail on
// every component class the program's registry does not know and every subsystem it does not
// install, so a library that is linked and forgotten in the list fails here, not at the first
// scene that needs it.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/DemoDriver.h"
#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "support/GameEngine.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct SourceClass {
    std::string base;
    bool abstract = false;  // its header declares a pure virtual function
};

/// Every class of src/ declared as `class Name [final] : public Base`, by name.
std::map<std::string, SourceClass> sourceClasses() {
    static const std::regex declaration(
        R"((?:^|\n)(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*public\s+(?:eng::)?(\w+))");
    static const std::regex pure(R"(\)\s*(?:const\s*)?(?:noexcept\s*)?=\s*0\s*;)");
    std::map<std::string, SourceClass> found;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(RACE_SOURCE_DIR) / "src")) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        const bool abstract = std::regex_search(s, pure);
        for (std::sregex_iterator it(s.begin(), s.end(), declaration), end; it != end; ++it)
            found[(*it)[1]] = SourceClass{(*it)[2], abstract};
    }
    return found;
}

/// The classes among `classes` that derive, directly or not, from `root`, leaving out abstract
/// classes and the bases of other classes (Collider, UiInteractive: never placed on their own).
std::set<std::string> concreteDescendants(const std::map<std::string, SourceClass>& classes, const std::string& root) {
    std::set<std::string> bases;
    for (const auto& [name, c] : classes) bases.insert(c.base);
    std::set<std::string> out;
    for (const auto& [name, c] : classes) {
        if (bases.count(name)) continue;
        std::string base = c.base;
        for (int depth = 0; depth < 16 && base != root; ++depth) {
            auto it = classes.find(base);
            if (it == classes.end()) break;
            base = it->second.base;
        }
        if (base == root && !c.abstract) out.insert(name);
    }
    return out;
}

std::string unqualified(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string s = status == 0 ? name.get() : mangled;
    return s.substr(s.rfind("::") == std::string::npos ? 0 : s.rfind("::") + 2);
}

}  // namespace

TEST(Registration, EveryComponentClassInTheSourcesIsKnownToTheProgram) {
    auto engine = test::makeEngine(test::contentDir());
    app::registerAllTypes(engine->types());
    app::registerAppTypes(engine->types());
    const auto components = concreteDescendants(sourceClasses(), "Component");
    // The scan itself must see the game: a broken pattern would otherwise pass vacuously.
    ASSERT_GT(components.size(), 50u);
    for (const auto& name : components)
        EXPECT_NE(engine->types().find(name), nullptr) << name << " is not registered by the program";
}

TEST(Registration, EverySubsystemInTheSourcesIsInstalledByTheProgram) {
    auto engine = test::makeGameEngine(test::contentDir());
    std::set<std::string> installed;
    for (const auto& s : engine->subsystems()) installed.insert(unqualified(typeid(*s).name()));
    const auto subsystems = concreteDescendants(sourceClasses(), "Subsystem");
    ASSERT_GE(subsystems.size(), 9u);
    for (const auto& name : subsystems) EXPECT_EQ(installed.count(name), 1u) << name << " is not installed";
}
