/*
 * Merges score numbers that would overlap on screen. A number is created hidden, then at its start
 * searches the engine's components for a shown, young neighbour; it either hands over its points
 * and is destroyed, or becomes visible and open to later ones. The points travel as the mesh text,
 * which must be set before the start.
 */
#include "dismount/ScoreTextJoin.h"

#include <charconv>
#include <cmath>
#include <string>

#include "dismount/ScoreTextScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"

namespace game {

void ScoreTextJoin::onCreate() {
    auto& text = gameObject().requireComponent<eng::TextMesh>();
    colour_ = text.color;
    text.color.a = 0.0f;
}

void ScoreTextJoin::onStart() {
    auto& mesh = gameObject().requireComponent<eng::TextMesh>();
    // Text that does not begin with a number leaves points_ at 0.
    std::from_chars(mesh.text.data(), mesh.text.data() + mesh.text.size(), points_);
    const double now = engine().time().time();
    const eng::Vec3 here = transform().position();
    // Numbers one behind the other overlap on screen though their distance is larger than radius;
    // one far nearer the camera is drawn far larger and does not hide this one.
    const eng::Camera* camera = eng::Camera::main(engine());
    // Without a main camera the view is zero, so depth is 0 and plain distance decides.
    const eng::Vec3 view = camera ? camera->transform().forward() : eng::Vec3(0.0f);
    for (eng::Component* c : engine().components()) {
        auto* other = dynamic_cast<ScoreTextJoin*>(c);
        // Needing shown_ settles pairs made together: the first to start is shown and the second
        // joins it.
        if (!other || other == this || !other->shown_ || other->destroyed()) continue;
        const eng::Vec3 d = other->transform().position() - here;
        const float depth = glm::dot(d, view);
        // With radius 0.8, a number 1.5 units behind and 0.3 aside joins; at 1.6 units behind it
        // does not.
        if (now - other->since_ >= window || std::abs(depth) >= 2.0f * radius ||
            eng::math::length(d - depth * view) >= radius)
            continue;
        other->takeIn(points_);
        engine().destroy(gameObject());
        return;
    }
    mesh.color = colour_;
    since_ = now;
    shown_ = true;
}

void ScoreTextJoin::takeIn(int points) {
    points_ = eng::math::addSaturated(points_, points);
    gameObject().requireComponent<eng::TextMesh>().text = std::to_string(points_);
    since_ = engine().time().time();
    // A changed startTime makes the fade script measure its age from this moment.
    if (auto* fade = gameObject().getComponent<ScoreTextScript>()) fade->startTime = static_cast<float>(since_);
}

}  // namespace game
