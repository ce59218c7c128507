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
    bool abstract = false;  // its own body declares a pure virtual function
};

/// The classes a header declares as `class Name [final] : public Base`, by name. A class is
/// abstract by its own body only: an interface beside a component in one header leaves the
/// component concrete.
std::map<std::string, SourceClass> classesIn(const std::string& header) {
    static const std::regex declaration(
        R"((?:^|\n)(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*public\s+(?:eng::)?(\w+))");
    static const std::regex pure(R"(\)\s*(?:const\s*)?(?:noexcept\s*)?=\s*0\s*;)");
    std::map<std::string, SourceClass> found;
    for (std::sregex_iterator it(header.begin(), header.end(), declaration), end; it != end; ++it) {
        const size_t open = header.find('{', static_cast<size_t>(it->position() + it->length()));
        size_t close = open;
        for (int depth = 0; close < header.size(); ++close) {
            if (header[close] == '{') ++depth;
            if (header[close] == '}' && --depth == 0) break;
        }
        const std::string body = open == std::string::npos ? "" : header.substr(open, close - open);
        found[(*it)[1]] = SourceClass{(*it)[2], std::regex_search(body, pure)};
    }
    return found;
}

/// Every class of src/'s headers, by name.
std::map<std::string, SourceClass> sourceClasses() {
    std::map<std::string, SourceClass> found;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(RACE_SOURCE_DIR) / "src")) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        found.merge(classesIn(text.str()));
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

TEST(Registration, TheScanTellsAComponentFromTheInterfaceBesideIt) {
    const auto classes = classesIn(R"(
class Scoreboard {
public:
    virtual int score() const = 0;
};
class Board : public eng::Component, public Scoreboard {
public:
    int score() const override { return 1; }
};
class Shape : public eng::Component {
    virtual void draw() = 0;
};
struct Square final : public Shape {
    void draw() override {}
};
)");
    EXPECT_EQ(concreteDescendants(classes, "Component"), (std::set<std::string>{"Board", "Square"}));
}

TEST(Registration, EverySubsystemInTheSourcesIsInstalledByTheProgram) {
    auto engine = test::makeGameEngine(test::contentDir());
    std::set<std::string> installed;
    for (const auto& s : engine->subsystems()) installed.insert(unqualified(typeid(*s).name()));
    const auto subsystems = concreteDescendants(sourceClasses(), "Subsystem");
    ASSERT_GE(subsystems.size(), 9u);
    for (const auto& name : subsystems) EXPECT_EQ(installed.count(name), 1u) << name << " is not installed";
}
