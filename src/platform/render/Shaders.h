#pragma once
// GLSL ES 3.00 sources of the renderer's programs (Mesa hands out 3.2 when 3.0 is asked, so the
// version is pinned in every source).
#include <string>

namespace eng::shaders {

/// Instanced meshes lit by the directional light with a shadow map; also "Unlit". Features are
/// compiled in by defines: TEXTURED, SHADOWS, FOG, GRADIENT, SPECULAR, UNLIT.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
/// Instanced meshes, positions only (the shadow map from the light, projector boxes).
extern const char* const kPositionVertex;
/// Depth only, into the shadow map.
extern const char* const kDepthFragment;
/// Coloured, textured triangles: trails, particles, text and the UI; MODE (0 to 4) is defined.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
/// A box that projects a soft blob onto the scene depth.
extern const char* const kProjectorFragment;
/// The same blob drawn on a quad lying on flat ground (no scene depth needed).
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;

/// A soft pool of light over a mesh's uv square (brightest at its middle, none at its edge),
/// added to what lies below it: lamps' light on the ground, headlights on the road.
extern const char* const kGlowVertex;
extern const char* const kGlowFragment;

/// A source with lines of defines put after its #version line.
std::string withDefines(const char* source, const std::string& defines);

}  // namespace eng::shaders
