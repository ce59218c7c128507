#pragma once
// The distance fog, ambient light and glow strength of a part of a scene (one environment of several in one file):
// while enabled it sets the renderer's, which otherwise come from the scene file's settings.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {

class Atmosphere : public Component {
public:
    /// Colour far things fade to (the sky's colour at the horizon reads best).
    Color fogColor{0.75f, 0.85f, 0.95f, 1};
    /// Distances from the camera where the fog starts and where it is complete (equal: no fog).
    float fogStart = 0;
    float fogEnd = 0;
    /// Ambient light on upward and downward facing surfaces.
    Color ambientSkyColor{0.62f, 0.68f, 0.78f, 1};
    Color ambientGroundColor{0.36f, 0.33f, 0.30f, 1};
    /// How strongly "Glow" materials shine (lamps' and headlights' light): 0 by day hides them.
    float glowStrength = 1;

    void onEnable() override;

    static void reflect(TypeBuilder<Atmosphere>& t) {
        t.field("fogColor", &Atmosphere::fogColor)
            .field("fogStart", &Atmosphere::fogStart)
            .field("fogEnd", &Atmosphere::fogEnd)
            .field("ambientSkyColor", &Atmosphere::ambientSkyColor)
            .field("ambientGroundColor", &Atmosphere::ambientGroundColor)
            .field("glowStrength", &Atmosphere::glowStrength);
    }
};

}  // namespace eng
