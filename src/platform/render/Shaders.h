#pragma once
// GLSL ES 3.00 sources of the renderer's programs, put together from the parts they share: the
// version line (Mesa hands out 3.2 when 3.0 is asked, so it is pinned), a fragment program's
// float precision, an instanced mesh's inputs and the projected blob.
#include <string>

namespace eng::shaders {

/// Instanced meshes lit by the directional light with a shadow map; also "Unlit". Features are
/// compiled in by defines: TEXTURED, SHADOWS, FOG, GRADIENT, SPECULAR, UNLIT.
extern const std::string kLitVertex;
extern const std::string kLitFragment;
/// Instanced meshes, positions only (the shadow map from the light, projector boxes).
extern const std::string kPositionVertex;
/// Depth only, into the shadow map.
extern const std::string kDepthFragment;
/// Coloured, textured triangles: trails, particles, text and the UI; MODE (0 to 4) is defined.
extern const std::string kSpriteVertex;
extern const std::string kSpriteFragment;
/// A box that projects a soft blob onto the scene depth.
extern const std::string kProjectorFragment;
/// The same blob drawn on a quad lying on flat ground (no scene depth needed).
extern const std::string kBlobVertex;
extern const std::string kBlobFragment;

/// A soft pool of light over a mesh's uv square (brightest at its middle, none at its edge),
/// added to what lies below it: lamps' light on the ground, headlights on the road.
extern const std::string kGlowVertex;
extern const std::string kGlowFragment;

/// A source with lines of defines put after its #version line.
std::string withDefines(const std::string& source, const std::string& defines);

}  // namespace eng::shaders
