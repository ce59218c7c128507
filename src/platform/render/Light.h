#pragma once
// The directional light: it shines along its object's +z and casts the scene's shadows.
#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {

class Light : public Component {
public:
    Color color{1.0f, 0.97f, 0.9f, 1};
    float intensity = 1;
    /// Casts shadows from a shadow map around the main camera's view.
    bool shadows = true;
    /// How dark shadows are: 0 none, 1 only ambient light remains.
    float shadowStrength = 0.6f;
    /// Size in world units of the shadowed area around where the camera looks.
    float shadowDistance = 30;
    /// Layers whose meshes cast into the shadow map (a scene whose scenery stands still leaves
    /// them out: the map is drawn every frame, and only what moves needs it).
    LayerMask shadowCasters = LayerMask::all();
    /// Width and height of the shadow map in texels.
    int shadowResolution = 1024;

    /// Direction the light travels (unit vector).
    Vec3 direction() const { return transform().forward(); }

    static void reflect(TypeBuilder<Light>& t) {
        t.field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("shadows", &Light::shadows)
            .field("shadowStrength", &Light::shadowStrength)
            .field("shadowDistance", &Light::shadowDistance)
            .field("shadowCasters", &Light::shadowCasters)
            .field("shadowResolution", &Light::shadowResolution);
    }
};

}  // namespace eng
