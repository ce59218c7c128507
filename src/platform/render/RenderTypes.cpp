/*
 * Connects the rendering components and asset loaders to the engine. registerRenderTypes() ties
 * each component class to the name it is registered under, while installRenderer() adds the
 * loaders, then the UI and the renderer subsystem that draws with them.
 */
#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Atmosphere.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/AssetStore.h"
#include "platform/ui/UiSystem.h"

namespace eng {

void registerRenderTypes(TypeRegistry& registry) {
    registry.add<Atmosphere>("Atmosphere");
    registry.add<Camera>("Camera");
    registry.add<Light>("Light");
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<TrailRenderer>("TrailRenderer");
    registry.add<TextMesh>("TextMesh");
    registry.add<ParticleSystem>("ParticleSystem");
}

Renderer& installRenderer(Engine& engine, bool headless, bool noRender) {
    auto& assets = engine.assets();
    assets.addLoader<Material>(&Material::load);
    assets.addLoader<Mesh>(&Mesh::load);
    assets.addLoader<Texture>(&Texture::load);
    // A second call returns the renderer already there, and its headless and noRender arguments
    // have no effect.
    if (auto* r = engine.findSubsystem<Renderer>()) return *r;
    // The UI draws on the same picture, so its canvas must exist before the first frame.
    UiSystem::install(engine);
    // The engine is passed on to the renderer's constructor, which keeps a reference to it.
    return engine.addSubsystem<Renderer>(engine, headless, noRender);
}

}  // namespace eng
