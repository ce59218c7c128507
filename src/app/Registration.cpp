#include "app/Registration.h"

#include "camera/CameraTypes.h"
#include "dismount/DismountTypes.h"
#include "platform/anim/AnimModule.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/input/InputModule.h"
#ifndef __EMSCRIPTEN__
#include "platform/java/JavaModule.h"
#endif
#include "platform/physics/PhysicsModule.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/RenderModule.h"
#include "platform/sdk/SdkModule.h"
#include "platform/store/StoreModule.h"
#include "platform/ui/UiTypes.h"
#include "race/RaceTypes.h"
#include "ragdoll/RagdollTypes.h"
#include "runners/RunnerTypes.h"
#include "services/ServiceTypes.h"
#include "traffic/TrafficTypes.h"

namespace app {

// One line per library that has component classes. A library linked into the program and missing
// here leaves its classes unknown to the scene loader; the registration test reads the sources
// and fails on every component class the program does not know.
void registerAllTypes(eng::TypeRegistry& r) {
    eng::registerUiTypes(r);
    eng::registerPhysicsTypes(r);
    eng::registerAnimTypes(r);
    eng::registerAudioTypes(r);
    eng::registerRenderTypes(r);
    game::registerRaceTypes(r);
    game::registerRunnerTypes(r);
    game::registerRagdollTypes(r);
    game::registerTrafficTypes(r);
    game::registerCameraTypes(r);
    game::registerDismountTypes(r);
    game::registerServiceTypes(r);
}

void installSubsystems(eng::Engine& e, const Options& o) {
    // Subsystems take their turns in the frame in the order they are added: input first.
    eng::installSettingsStore(e);
    eng::installInput(e, o.headless);
    eng::installPhysics(e);
    eng::installAnimation(e);
    // Headless runs never open a sound device (CI has none, and ALSA only complains).
    eng::installAudio(e, o.headless ? eng::AudioOutput::Silent : eng::AudioOutput::Auto);
#ifndef __EMSCRIPTEN__
    eng::installJava(e);  // a browser has no Java
#endif
    eng::installSdks(e);
    eng::installRenderer(e, o.headless, o.noRender);
}

}  // namespace app
