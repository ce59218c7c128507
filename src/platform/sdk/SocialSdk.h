#pragma once
// The social SDK layer: initialisation with a completion callback and a hide callback, the
// "initialised" status and the app-activation report. This desktop implementation completes
// initialisation at the next frame (never inside the call) and records initialisations and
// activations in the SDK event log. The application id ("SocialAppId") and client token
// ("SocialClientToken") are settings; the token is never logged.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Subsystem.h"
#include "platform/sdk/SdkQueue.h"
#include "platform/sdk/SdkSettings.h"

namespace eng {

class Engine;
class SdkEventLog;

class SocialSdk : public Subsystem {
public:
    /// Called once initialisation has ended, whether it succeeded or not.
    using InitDelegate = std::function<void()>;
    /// Called when the SDK's own screens cover the game (false) or give it back (true).
    using HideDelegate = std::function<void(bool isGameShown)>;

    SocialSdk(Engine& engine, std::shared_ptr<SdkEventLog> events);

    /// Starts initialisation; it ends at the next frame: initialised when an application id is
    /// configured, and onInitComplete runs either way. A second call is ignored with a log line.
    void init(InitDelegate onInitComplete, HideDelegate onHide);
    /// True once initialisation has ended successfully.
    bool isInitialized() const { return initialized_; }
    /// Reports that the app was activated (came to the foreground); ignored with one log line
    /// before initialisation.
    void activateApp();
    /// The SDK's own dialog opens over the game (true) or closes (false); the hide callback
    /// hears of it at the next frame.
    void showDialog(bool open);

    SdkEventLog& events() { return *events_; }

    void onInput(Engine& engine) override;
    void onSceneLoaded(Engine& engine, const nlohmann::json& settings) override;

private:
    Engine& engine_;
    std::shared_ptr<SdkEventLog> events_;
    SdkSettings settings_;
    SdkQueue queue_;
    HideDelegate onHide_;
    std::string appId_;
    bool initStarted_ = false;
    bool initialized_ = false;
    bool warnedEarlyActivation_ = false;
};

}  // namespace eng
