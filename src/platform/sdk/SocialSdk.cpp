/*
 * Takes the settings and callbacks in init, then finishes in a queued callback that sets the state
 * which activateApp checks. Dialog changes go through the same queue, so the hide callback also
 * runs from onInput.
 */
#include "platform/sdk/SocialSdk.h"

#include "platform/core/Engine.h"

namespace eng {

SocialSdk::SocialSdk(Engine& engine, std::shared_ptr<SdkEventLog> events)
    : SdkLayer(engine, std::move(events), "Social SDK", "social") {}

void SocialSdk::init(InitDelegate onInitComplete, HideDelegate onHide) {
    if (!startInit("init")) return;
    onHide_ = std::move(onHide);
    // Settings are read now, so that the store's value at the call counts.
    std::string appId = settings_.value(engine_, "SocialAppId");
    const bool hasToken = !settings_.value(engine_, "SocialClientToken").empty();
    // Only the token's presence is captured, not its text.
    queue_.later([this, appId = std::move(appId), hasToken, done = std::move(onInitComplete)] {
        initialized_ = !appId.empty();
        appId_ = appId;
        record("initialise", {{"ok", initialized_}, {"appId", appId_}, {"clientToken", hasToken}});
        if (initialized_) engine_.log().info("Social SDK: initialised for application " + appId_);
        else engine_.log().warning("Social SDK: not initialised (no application id in the settings)");
        // Runs last, so the callback already sees the final isInitialized().
        if (done) done();
    });
}

void SocialSdk::activateApp() {
    if (!initialized_) {
        if (!warnedEarlyActivation_) engine_.log().warning("Social SDK: app activation before initialisation; ignored");
        warnedEarlyActivation_ = true;
        return;
    }
    record("activateApp", {{"appId", appId_}});
}

void SocialSdk::showDialog(bool open) {
    // The flag is inverted: open == true calls onHide_(false), as the game is then covered.
    // onHide_ is looked up when the item runs.
    queue_.later([this, open] {
        if (onHide_) onHide_(!open);
    });
}

}  // namespace eng
