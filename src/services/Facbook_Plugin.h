#pragma once
// Starts the social SDK once at start-up, survives scene loads, and reports app activation to the
// SDK whenever the game comes back to the foreground after the SDK is initialised.
#include "platform/core/Component.h"

namespace game {

class Facbook_Plugin : public eng::Component {
public:
    /// Initialises the SDK (completion and hide callbacks, no authorisation response), then keeps
    /// its object alive across scene loads.
    void onStart() override;
    /// On resume, once the SDK is initialised: reports app activation. Nothing on pause.
    void onAppPause(bool paused) override;
    /// The SDK's initialisation has ended; nothing to do.
    void OnInitComplete();
    /// The SDK's screens hide the game (false) or show it again (true); nothing to do.
    void OnHideGame(bool isGameShown);
};

}  // namespace game
