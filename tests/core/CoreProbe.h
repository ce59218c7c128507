#pragma once
// A component for the core's tests: it writes every callback it receives into one journal as
// "label:callback" and can be told, from its scene file, to act on others at fixed moments.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"
#include "support/TestSupport.h"

namespace coretest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

class Probe : public eng::Component {
public:
    std::string label;
    /// Also journal physics, frame and late ticks.
    bool ticks = false;
    /// After journaling this callback, throw.
    std::string throwIn;
    eng::Ref<Probe> enableOnCreate;
    eng::Ref<Probe> enableOnStart;
    eng::Ref<eng::GameObject> link;
    eng::Ref<eng::Transform> linkTransform;
    eng::Ref<Probe> linkProbe;
    int pings = 0;

    void rec(const std::string& what) {
        journal().push_back(label + ":" + what);
        if (throwIn == what) throw std::runtime_error("boom in " + what);
    }
    void onCreate() override {
        rec("create");
        if (enableOnCreate.raw()) enableOnCreate->setEnabled(true);
    }
    void onEnable() override { rec("enable"); }
    void onStart() override {
        rec("start");
        if (enableOnStart.raw()) enableOnStart->setEnabled(true);
    }
    void onEarlyTick() override {
        if (ticks) rec("early");
    }
    void onPhysicsTick() override {
        if (ticks) rec("physics");
    }
    void onFrameTick() override {
        if (ticks) rec("frame");
    }
    void onLateTick() override {
        if (ticks) rec("late");
    }
    void onDisable() override { rec("disable"); }
    void onDestroy() override { rec("destroy"); }
    void Ping() {
        ++pings;
        rec("Ping");
    }
    void Pong() { rec("Pong"); }
    void Add(int n) { pings += n; }

    static void reflect(eng::TypeBuilder<Probe>& t) {
        t.field("label", &Probe::label)
            .field("ticks", &Probe::ticks)
            .field("throwIn", &Probe::throwIn)
            .field("enableOnCreate", &Probe::enableOnCreate)
            .field("enableOnStart", &Probe::enableOnStart)
            .field("link", &Probe::link)
            .field("linkTransform", &Probe::linkTransform)
            .field("linkProbe", &Probe::linkProbe)
            .field("pings", &Probe::pings)
            .method("Ping", &Probe::Ping)
            .method("Pong", &Probe::Pong)
            .method("Add", &Probe::Add);
    }
};

/// A fresh engine over the fixtures folder with Probe registered and an empty journal.
inline std::unique_ptr<eng::Engine> probeEngine() {
    auto e = test::makeEngine();
    e->types().add<Probe>("Probe");
    journal().clear();
    return e;
}

/// The probe with this label in the running scene.
inline Probe& probe(eng::Engine& e, const std::string& label) {
    for (eng::Component* c : e.components())
        if (auto* p = dynamic_cast<Probe*>(c); p && p->label == label) return *p;
    throw std::runtime_error("no probe " + label);
}

/// Journal lines since the last call, then clears them.
inline std::vector<std::string> take() { return std::exchange(journal(), {}); }

}  // namespace coretest
