#pragma once
// The renderer library's entry points for the program.
namespace eng {

class Engine;
class TypeRegistry;
class Renderer;

/// Adds Camera, Light, MeshRenderer, TrailRenderer, TextMesh and ParticleSystem.
void registerRenderTypes(TypeRegistry& registry);
/// Adds the loaders of materials, meshes and textures and the renderer subsystem: a window when a
/// display is there and headless is false, else an offscreen picture; noRender draws nothing.
Renderer& installRenderer(Engine& engine, bool headless, bool noRender);

}  // namespace eng
