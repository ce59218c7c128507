#include "platform/render/Atmosphere.h"

#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"

namespace eng {

void Atmosphere::onEnable() {
    // Without a renderer (no-render runs, tests) there is nothing to set.
    Renderer* r = engine().findSubsystem<Renderer>();
    if (!r) return;
    r->fogColor = fogColor;
    r->fogStart = fogStart;
    r->fogEnd = fogEnd;
    r->ambientSky = ambientSkyColor;
    r->ambientGround = ambientGroundColor;
    r->glowStrength = glowStrength;
}

}  // namespace eng
