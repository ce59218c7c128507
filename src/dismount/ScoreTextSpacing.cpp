#include "dismount/ScoreTextSpacing.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"

namespace game {

namespace {

bool overlap(float aLo, float aHi, float bLo, float bHi) { return aLo < bHi && bLo < aHi; }

float alignmentX(eng::TextAlign a) {
    return a == eng::TextAlign::Left ? 0.0f : a == eng::TextAlign::Right ? 1.0f : 0.5f;
}

}  // namespace

void ScoreTextSpacing::onCreate() {
    auto& text = gameObject().requireComponent<eng::TextMesh>();
    colour_ = text.color;
    text.color.a = 0.0f;
}

void ScoreTextSpacing::onStart() {
    settle(true);
    auto& mesh = gameObject().requireComponent<eng::TextMesh>();
    mesh.color = colour_;
    shown_ = true;
}

void ScoreTextSpacing::onFrameTick() {
    if (shown_) settle(false);
}

void ScoreTextSpacing::settle(bool arriving) {
    const eng::Camera* camera = eng::Camera::main(engine());
    if (!camera) return;
    // An arriving number keeps clear of every one shown; later, of the older ones only (which have
    // settled earlier in this frame), so the younger of two always gives way and none is pushed to
    // and fro.
    std::vector<ScreenBox> taken;
    for (eng::Component* c : engine().components()) {
        if (c == this && !arriving) break;
        const auto* other = dynamic_cast<const ScoreTextSpacing*>(c);
        if (!other || other == this || !other->shown_ || other->destroyed()) continue;
        if (auto box = other->screenBox(*camera)) taken.push_back(*box);
    }
    const auto mine = screenBox(*camera);
    if (!mine || taken.empty()) return;
    // Once shown it moves only as far as it must (a hundredth of a line more, for rounding).
    const float shift = clearShift(*mine, taken, (arriving ? gap : 0.01f) * (mine->hi.y - mine->lo.y));
    if (shift == 0.0f) return;
    // Along the camera's up the depth stays, and so do the pixels a unit spans.
    const eng::Vec3 here = transform().position(), up = camera->transform().up();
    const float perUnit = camera->worldToScreenPoint(here + up).y - camera->worldToScreenPoint(here).y;
    if (perUnit > 0.0f) transform().setPosition(here + up * (shift / perUnit));
}

std::optional<ScoreTextSpacing::ScreenBox> ScoreTextSpacing::screenBox(const eng::Camera& camera) const {
    const auto& mesh = gameObject().requireComponent<eng::TextMesh>();
    const eng::Transform& t = transform();
    const eng::Vec3 scale = t.lossyScale();
    const float width = glyphWidth * mesh.size * static_cast<float>(mesh.text.size()) * scale.x;
    const float height = mesh.size * scale.y;
    const float ax = alignmentX(mesh.alignment);
    const eng::Quat turn = mesh.faceCamera ? camera.transform().rotation() : t.rotation();
    const eng::Vec3 right = turn * eng::math::kRight, up = turn * eng::math::kUp;
    ScreenBox box{eng::Vec2(INFINITY), eng::Vec2(-INFINITY)};
    for (const float x : {-ax * width, (1.0f - ax) * width}) {
        for (const float y : {-0.5f * height, 0.5f * height}) {
            const eng::Vec3 p = camera.worldToScreenPoint(t.position() + right * x + up * y);
            if (!(p.z > camera.nearClipPlane)) return std::nullopt;
            box.lo = glm::min(box.lo, eng::Vec2(p));
            box.hi = glm::max(box.hi, eng::Vec2(p));
        }
    }
    return box;
}

float ScoreTextSpacing::clearShift(const ScreenBox& mine, const std::vector<ScreenBox>& taken, float gapPixels) {
    // Free places lie just above or just below a number in the way; the nearest free one wins
    // (up on a tie, the way the numbers go).
    std::vector<float> shifts{0.0f};
    // Side by side they keep the same gap: the camera moves after the numbers have settled, and a
    // number that only just clears another sideways would lie over it by the frame's end.
    const auto inColumn = [&](const ScreenBox& o) {
        return overlap(mine.lo.x - gapPixels, mine.hi.x + gapPixels, o.lo.x, o.hi.x);
    };
    for (const ScreenBox& o : taken) {
        if (!inColumn(o)) continue;
        shifts.push_back(o.hi.y + gapPixels - mine.lo.y);
        shifts.push_back(o.lo.y - gapPixels - mine.hi.y);
    }
    std::sort(shifts.begin(), shifts.end(),
              [](float a, float b) { return std::abs(a) != std::abs(b) ? std::abs(a) < std::abs(b) : a > b; });
    for (const float s : shifts) {
        const bool clear = std::none_of(taken.begin(), taken.end(), [&](const ScreenBox& o) {
            return inColumn(o) && overlap(mine.lo.y + s, mine.hi.y + s, o.lo.y, o.hi.y);
        });
        if (clear) return s;
    }
    return *std::max_element(shifts.begin(), shifts.end());  // above the highest one in the way
}

}  // namespace game
