#include "platform/sdk/SocialSdk.h"

#include "platform/core/Engine.h"
#include "platform/sdk/SdkEventLog.h"

namespace eng {

SocialSdk::SocialSdk(Engine& engine, std::shared_ptr<SdkEventLog> events)
    : engine_(engine), events_(std::move(events)) {}

void SocialSdk::init(InitDelegate onInitComplete, HideDelegate onHide) {
    if (initStarted_) {
        engine_.log().warning("Social SDK: init called again; ignored");
        return;
    }
    initStarted_ = true;
    onHide_ = std::move(onHide);
    // Settings are read now, so that the store's value at the call counts.
    std::string appId = settings_.value(engine_, "SocialAppId");
    const bool hasToken = !settings_.value(engine_, "SocialClientToken").empty();
    queue_.later([this, appId = std::move(appId), hasToken, done = std::move(onInitComplete)] {
        initialized_ = !appId.empty();
        appId_ = appId;
        events_->record("social", "initialise", queue_.frame(),
                        {{"ok", initialized_}, {"appId", appId_}, {"clientToken", hasToken}});
        if (initialized_) engine_.log().info("Social SDK: initialised for application " + appId_);
        else engine_.log().warning("Social SDK: not initialised (no application id in the settings)");
        if (done) done();
    });
}

void SocialSdk::activateApp() {
    if (!initialized_) {
        if (!warnedEarlyActivation_) engine_.log().warning("Social SDK: app activation before initialisation; ignored");
        warnedEarlyActivation_ = true;
        return;
    }
    events_->record("social", "activateApp", queue_.frame(), {{"appId", appId_}});
}

void SocialSdk::showDialog(bool open) {
    queue_.later([this, open] {
        if (onHide_) onHide_(!open);
    });
}

void SocialSdk::onInput(Engine& engine) { queue_.runDue(engine.log(), "Social SDK"); }

void SocialSdk::onSceneLoaded(Engine&, const nlohmann::json& settings) { settings_.takeSceneSettings(settings); }

}  // namespace eng
