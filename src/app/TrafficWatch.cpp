#include "app/TrafficWatch.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraPicture.h"
#include "camera/TrafficWarning.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

namespace app {

void TrafficWatch::clear() {
    cars_.clear();
    seen_.clear();
    footprints_.clear();
    warning_ = nullptr;
    lookedForWarning_ = false;
}

game::TrafficWarning* TrafficWatch::warning(eng::Engine& engine) {
    if (!lookedForWarning_) {
        lookedForWarning_ = true;
        for (const auto& o : engine.objects())
            if (auto* w = o->getComponent<game::TrafficWarning>()) {
                warning_ = w;
                break;
            }
    }
    game::TrafficWarning* w = warning_.tryGet();
    return w && w->isActiveAndEnabled() ? w : nullptr;
}

void TrafficWatch::observe(eng::Engine& engine, double gameTime) {
    ++look_;
    seen_.clear();
    const eng::Camera* camera = eng::Camera::main(engine);
    if (!camera) {
        cars_.clear();
        return;
    }
    const game::CameraPicture picture(*camera);
    for (eng::GameObject* o : engine.findGameObjectsWithTag("Car")) {
        // A car's parts carry its tag too; the car is the topmost tagged object.
        const eng::Transform* parent = o->transform().parent();
        if (parent && parent->gameObject().compareTag("Car")) continue;
        const eng::Vec3 p = o->transform().position();
        const eng::Vec3 extents = footprints_.extentsOf(*o);
        if (!picture.shows({p, extents})) continue;
        auto [it, fresh] = cars_.try_emplace(o->instanceId());
        Car& car = it->second;
        if (fresh) {
            car.along = car.across = {gameTime, p};
            // It has just come into the picture, from the side whose edge is nearer.
            const auto left = picture.edgeX(p.y, p.z, -1), right = picture.edgeX(p.y, p.z, 1);
            if (left && right) car.inward = p.x - *left < *right - p.x ? 1.0f : -1.0f;
        }
        // Each of the car's two speeds, along the road and across it, is measured from where the
        // car was when that speed last changed: over a long stretch a car that moves in physics
        // steps still reads its steady speed. A speed that, over the last few looks, parts from
        // its stretch's (a lane change across, a knock along) starts a new stretch from the oldest
        // of those looks; the other speed keeps its stretch.
        car.recent.push_back({gameTime, p});
        while (car.recent.size() > 2 && gameTime - car.recent[1].time >= kRecent) car.recent.pop_front();
        const Sample& back = car.recent.front();
        const double lookedBack = gameTime - back.time;
        if (car.moving && lookedBack >= kRecent) {
            const eng::Vec3 lately = (p - back.position) / static_cast<float>(lookedBack);
            if (gameTime - car.along.time >= 2 * kRecent && std::abs(lately.x - car.velocity.x) > kTurnAlong)
                car.along = back;
            if (gameTime - car.across.time >= 2 * kRecent && std::abs(lately.z - car.velocity.z) > kTurnAcross)
                car.across = back;
        }
        const double alongFor = gameTime - car.along.time, acrossFor = gameTime - car.across.time;
        if (std::min(alongFor, acrossFor) >= kFirstWindow) {
            car.velocity = {(p.x - car.along.position.x) / static_cast<float>(alongFor), 0,
                            (p.z - car.across.position.z) / static_cast<float>(acrossFor)};
            car.moving = true;
        }
        car.look = look_;
        const eng::Vec3 velocity = car.moving ? car.velocity : eng::Vec3(car.inward * kUsualSpeed, 0, 0);
        seen_.push_back({p, velocity, extents});
    }
    std::erase_if(cars_, [&](const auto& entry) { return entry.second.look != look_; });
    footprints_.forgetUnasked();

    // A warned car comes in at its marker's edge, at the lane of its marker's height, when its
    // marker says: its front is then at the edge, and it drives in.
    if (const game::TrafficWarning* w = warning(engine))
        for (const game::TrafficWarning::Shown& shown : w->shown()) {
            const float inward = -static_cast<float>(shown.side);
            const eng::Vec3 extents{kLargestCar.x + kUnknownSpeedRoom, kLargestCar.y, kLargestCar.z};
            const float entersAt = shown.edgeX - inward * kLargestCar.x;
            const float now = entersAt - inward * kUsualSpeed * shown.entersIn;
            seen_.push_back({{now, kLargestCar.y, shown.laneZ}, {inward * kUsualSpeed, 0, 0}, extents});
        }
}

}  // namespace app
