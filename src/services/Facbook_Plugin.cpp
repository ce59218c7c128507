/*
 * Starts the social SDK with callbacks that hold only a weak reference to the component, so they
 * do not prolong its life. A resume before initialisation has finished reports nothing.
 */
#include "services/Facbook_Plugin.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/sdk/SocialSdk.h"

namespace game {

namespace {

// The SDK calls back on a later frame; by then the component may be gone.
Facbook_Plugin* alive(const std::weak_ptr<eng::Component>& self) {
    // The lock fails once the object is freed; destroyed() catches one already destroyed but still
    // held elsewhere. The cast relies on self coming from a Facbook_Plugin, as in onStart.
    auto c = self.lock();
    return c && !c->destroyed() ? static_cast<Facbook_Plugin*>(c.get()) : nullptr;
}

}  // namespace

void Facbook_Plugin::onStart() {
    std::weak_ptr<eng::Component> self = weak_from_this();
    engine().subsystem<eng::SocialSdk>().init(
        [self] {
            if (auto* p = alive(self)) p->OnInitComplete();
        },
        [self](bool isGameShown) {
            if (auto* p = alive(self)) p->OnHideGame(isGameShown);
        });
    engine().keepAlive(gameObject());
}

void Facbook_Plugin::onAppPause(bool paused) {
    if (paused) return;
    auto& sdk = engine().subsystem<eng::SocialSdk>();
    if (sdk.isInitialized()) sdk.activateApp();
}

void Facbook_Plugin::OnInitComplete() {}

void Facbook_Plugin::OnHideGame(bool) {}

}  // namespace game
