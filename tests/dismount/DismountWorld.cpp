/*
 * Builds a test engine in two stages: the type registry is filled from the UI, physics, animation,
 * render, audio and game libraries, then the input, physics, animation, renderer and audio
 * subsystems are installed on the same engine, which the caller owns.
 */
#include "dismount/DismountWorld.h"

#include "camera/PresentationTypes.h"
#include "dismount/DismountTypes.h"
#include "platform/anim/AnimModule.h"
#include "platform/audio/AudioModule.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/UiTypes.h"
#include "ragdoll/RagdollTypes.h"
#include "services/ServiceTypes.h"
#include "support/TestSupport.h"

namespace test {

std::unique_ptr<eng::Engine> makeDismountEngine(const std::string& contentDir) {
    auto engine = makeEngine(contentDir);
    eng::TypeRegistry& r = engine->types();
    eng::registerUiTypes(r);
    eng::registerPhysicsTypes(r);
    eng::registerAnimTypes(r);
    eng::registerRenderTypes(r);
    game::registerRagdollTypes(r);
    game::registerPresentationTypes(r);
    game::registerDismountTypes(r);
    // The scene's buttons click, and one of them goes back to the menu.
    eng::registerAudioTypes(r);
    game::registerServiceTypes(r);
    eng::installInput(*engine, true);
    eng::installPhysics(*engine);
    eng::installAnimation(*engine);
    eng::installRenderer(*engine, true, true);
    // Silent output lets the buttons' clicks go through the audio subsystem on a machine where
    // nothing should be heard.
    eng::installAudio(*engine, eng::AudioOutput::Silent);
    return engine;
}

}  // namespace test
