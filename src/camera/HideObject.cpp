#include "camera/HideObject.h"

#include "platform/core/Engine.h"
#include "platform/core/LayerMask.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

namespace game {

void HideObject::reflect(eng::TypeBuilder<HideObject>& t) {
    t.field("Trans_Mat_Level0", &HideObject::Trans_Mat_Level0)
        .field("Nrm_Mat_Level0", &HideObject::Nrm_Mat_Level0)
        .field("Player", &HideObject::Player);
}

namespace {

void putMaterials(eng::MeshRenderer& r, const std::vector<eng::Asset<eng::Material>>& list) {
    auto mats = r.sharedMaterials();
    for (size_t i = 0; i < list.size(); ++i) eng::at(mats, static_cast<long long>(i)) = list[i];
    r.setMaterials(std::move(mats));
}

}  // namespace

void HideObject::onFrameTick() {
    auto& physics = engine().subsystem<eng::PhysicsWorld>();
    if (const auto* r = engine().findSubsystem<eng::Renderer>(); !r || !r->drawing()) {
        // Materials only show in a drawn picture, so where nothing is ever drawn no ray is cast.
        // The world still takes its pending changes here, as the ray would have made it, so that
        // a run that draws and one that does not play the same race.
        physics.flush();
        return;
    }
    const eng::Vec3 from = transform().position();
    const eng::Vec3 to = Player->position();
    const float dist = eng::math::distance(from, to);
    const eng::Vec3 dir = to - from;
    const auto hit = physics.raycast(from, eng::math::normalized(dir), dist + 5.0f);
    const bool any = hit.has_value();
    if (any && hit->gameObject().compareTag("Obstacle")) {
        putMaterials(hit->gameObject().requireComponent<eng::MeshRenderer>(), Trans_Mat_Level0);
        return;
    }
    for (eng::GameObject* o : engine().findGameObjectsWithTag("Obstacle")) {
        auto* r = o->getComponent<eng::MeshRenderer>();
        if (!r) {
            // A content slip: say which object, and carry on with the others.
            if (any) engine().log().info("NAme\t" + o->name());
            continue;
        }
        putMaterials(*r, Nrm_Mat_Level0);
    }
}

}  // namespace game
