#pragma once
// The social SDK layer: initialisation with a completion callback and a hide callback, the
// "initialised" status and the app-activation report. This desktop implementation completes
// initialisation at the next frame (never inside the call) and records initialisations and
// activations in the SDK event log. The application id ("SocialAppId") and client token
// ("SocialClientToken") are settings; the token is never logged.
#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/SdkLayer.h"

namespace eng {

class SocialSdk : public SdkLayer {
public:
    /// Called once initialisation has ended, whether it succeeded or not.
    using InitDelegate = std::function<void()>;
    /// Called when the SDK's own screens cover the game (false) or give it back (true).
    using HideDelegate = std::function<void(bool isGameShown)>;

    SocialSdk(Engine& engine, std::shared_ptr<SdkEventLog> events);

    /// Starts initialisation; it ends at the next frame: initialised when an application id is
    /// configured, and onInitComplete runs either way. A second call is ignored with a log line.
    void init(InitDelegate onInitComplete, HideDelegate onHide);
    /// Reports that the app was activated (came to the foreground); ignored with one log line
    /// before initialisation.
    void activateApp();
    /// The SDK's own dialog opens over the game (true) or closes (false); the hide callback
    /// hears of it at the next frame.
    void showDialog(bool open);

private:
    HideDelegate onHide_;
    std::string appId_;
    bool warnedEarlyActivation_ = false;
};

}  // namespace eng
