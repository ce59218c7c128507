#include "app/Registration.h"

#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/UiTypes.h"

// Libraries join the program by providing their module header; each names one register function
// (and, for subsystems, one install function).
#if __has_include("platform/store/StoreModule.h")
#include "platform/store/StoreModule.h"
#define RACE_HAS_STORE 1
#endif
#if __has_include("platform/physics/PhysicsModule.h")
#include "platform/physics/PhysicsModule.h"
#define RACE_HAS_PHYSICS 1
#endif
#if __has_include("platform/anim/AnimModule.h")
#include "platform/anim/AnimModule.h"
#define RACE_HAS_ANIM 1
#endif
#if __has_include("platform/audio/AudioModule.h")
#include "platform/audio/AudioModule.h"
#define RACE_HAS_AUDIO 1
#endif
#if __has_include("platform/render/RenderModule.h")
#include "platform/render/RenderModule.h"
#define RACE_HAS_RENDER 1
#endif
#if __has_include("platform/input/InputModule.h")
#include "platform/input/InputModule.h"
#define RACE_HAS_INPUT 1
#endif
#if __has_include("platform/sdk/SdkModule.h")
#include "platform/sdk/SdkModule.h"
#define RACE_HAS_SDK 1
#endif
#if __has_include("platform/java/JavaModule.h")
#include "platform/java/JavaModule.h"
#define RACE_HAS_JAVA 1
#endif
#if __has_include("race/RaceTypes.h")
#include "race/RaceTypes.h"
#define RACE_HAS_RACE 1
#endif
#if __has_include("runners/RunnerTypes.h")
#include "runners/RunnerTypes.h"
#define RACE_HAS_RUNNERS 1
#endif
#if __has_include("ragdoll/RagdollTypes.h")
#include "ragdoll/RagdollTypes.h"
#define RACE_HAS_RAGDOLL 1
#endif
#if __has_include("traffic/TrafficTypes.h")
#include "traffic/TrafficTypes.h"
#define RACE_HAS_TRAFFIC 1
#endif
#if __has_include("camera/CameraTypes.h")
#include "camera/CameraTypes.h"
#define RACE_HAS_CAMERA 1
#endif
#if __has_include("dismount/DismountTypes.h")
#include "dismount/DismountTypes.h"
#define RACE_HAS_DISMOUNT 1
#endif
#if __has_include("services/ServiceTypes.h")
#include "services/ServiceTypes.h"
#define RACE_HAS_SERVICES 1
#endif

namespace app {

void registerAllTypes(eng::TypeRegistry& r) {
    eng::registerUiTypes(r);
#ifdef RACE_HAS_PHYSICS
    eng::registerPhysicsTypes(r);
#endif
#ifdef RACE_HAS_ANIM
    eng::registerAnimTypes(r);
#endif
#ifdef RACE_HAS_AUDIO
    eng::registerAudioTypes(r);
#endif
#ifdef RACE_HAS_RENDER
    eng::registerRenderTypes(r);
#endif
#ifdef RACE_HAS_INPUT
    eng::registerInputTypes(r);
#endif
#ifdef RACE_HAS_RACE
    game::registerRaceTypes(r);
#endif
#ifdef RACE_HAS_RUNNERS
    game::registerRunnerTypes(r);
#endif
#ifdef RACE_HAS_RAGDOLL
    game::registerRagdollTypes(r);
#endif
#ifdef RACE_HAS_TRAFFIC
    game::registerTrafficTypes(r);
#endif
#ifdef RACE_HAS_CAMERA
    game::registerCameraTypes(r);
#endif
#ifdef RACE_HAS_DISMOUNT
    game::registerDismountTypes(r);
#endif
#ifdef RACE_HAS_SERVICES
    game::registerServiceTypes(r);
#endif
}

void installSubsystems(eng::Engine& e, const Options& o) {
    (void)e;
    (void)o;
    // Subsystems take their turns in the order they are added.
#ifdef RACE_HAS_STORE
    eng::installSettingsStore(e);
#endif
#ifdef RACE_HAS_INPUT
    eng::installInput(e, o.headless);
#endif
#ifdef RACE_HAS_PHYSICS
    eng::installPhysics(e);
#endif
#ifdef RACE_HAS_ANIM
    eng::installAnimation(e);
#endif
#ifdef RACE_HAS_AUDIO
    // Headless runs never open a sound device (CI has none, and ALSA only complains).
    eng::installAudio(e, o.headless ? eng::AudioOutput::Silent : eng::AudioOutput::Auto);
#endif
#ifdef RACE_HAS_JAVA
    eng::installJava(e);
#endif
#ifdef RACE_HAS_SDK
    eng::installSdks(e);
#endif
#ifdef RACE_HAS_RENDER
    eng::installRenderer(e, o.headless, o.noRender);
#endif
}

}  // namespace app
