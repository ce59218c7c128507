/*
 * Steers a computer runner by easing it towards a randomly picked child of _pos on each frame it
 * is not ragdolled. Enabling collects the points and picks the first target, so _pos and AInumber
 * must be set by then. On arrival the frame tick clears isRunning and starts SOP, which waits and
 * then picks the next point. The same flag switches the run animation.
 */
#include "runners/AIPlayer.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "ragdoll/RaceHooks.h"
#include "ragdoll/RagdollHelper.h"

namespace game {

void AIPlayer::reflect(eng::TypeBuilder<AIPlayer>& t) {
    t.field("Playername", &AIPlayer::Playername)
        .field("PlayerColor", &AIPlayer::PlayerColor)
        .field("Distance", &AIPlayer::Distance)
        .field("_rag", &AIPlayer::_rag)
        .field("_anim", &AIPlayer::_anim)
        .field("isRunning", &AIPlayer::isRunning)
        .field("_points", &AIPlayer::_points)
        .field("_pos", &AIPlayer::_pos)
        .field("Point", &AIPlayer::Point)
        .field("isCompleted", &AIPlayer::isCompleted)
        .field("AInumber", &AIPlayer::AInumber)
        .field("AI0NAmes", &AIPlayer::AI0NAmes)
        .field("AI1NAmes", &AIPlayer::AI1NAmes)
        .field("AI2NAmes", &AIPlayer::AI2NAmes)
        .method("SetPlayerPositon", &AIPlayer::SetPlayerPositon);
}

void AIPlayer::onEnable() {
    std::vector<eng::Ref<eng::Transform>> points;
    for (eng::Transform* c : _pos->children()) points.emplace_back(c);
    _points = std::move(points);
    transform().setPosition(eng::at(_points, AInumber)->position());
    SetPlayerPositon();
}

void AIPlayer::onStart() {
    _anim = gameObject().getComponent<eng::Animator>();
    const std::vector<std::string>* names = nullptr;
    // The lists are numbered one below AInumber, so 2 picks from AI1NAmes; a number outside 1 to 3
    // leaves Playername as it is.
    if (AInumber == 1) names = &AI0NAmes;
    else if (AInumber == 2) names = &AI1NAmes;
    else if (AInumber == 3) names = &AI2NAmes;
    if (names) Playername = eng::at(*names, engine().random().range(0, static_cast<int>(names->size())));
}

void AIPlayer::SetPlayerPositon() {
    Point = engine().random().range(0, static_cast<int>(_points.size()));
    isRunning = true;
}

eng::Sequence AIPlayer::SOP() {
    const int level = engine().provided<RaceHooks>().raceLevel();
    // Levels up to 9 pause for 3 seconds, 10 to 20 for 2, and higher ones for 1.
    double pause = 1;
    if (level <= 9) pause = 3;
    else if (level <= 20) pause = 2;
    co_await eng::waitSeconds(pause);
    SetPlayerPositon();
    isRunning = true;
}

void AIPlayer::onFrameTick() {
    if (!_rag->ragdolled()) {
        if (isRunning && !_anim->GetBool("Running")) _anim->SetBool("Running", true);
        else if (!isRunning && _anim->GetBool("Running")) _anim->SetBool("Running", false);

        eng::Transform& point = *eng::at(_points, Point);
        const eng::Vec3 target = point.position();
        const float d = eng::math::distance(transform().position(), target);
        movement = eng::Vec3(target.x, 0.0f, 0.0f);
        if (static_cast<double>(d) > 0.02) {
            transform().setRotation(eng::math::lookRotation(movement, eng::math::kUp));
            // The step is a share of the remaining gap: with a frame time of 0.02, f is 0.04 and a
            // gap of 5 shrinks to 4.8. Steps shrink near the point, so arrival is tested with a
            // small distance, not equality.
            const float f = 2.0f * static_cast<float>(engine().time().deltaTime());
            transform().setPosition(eng::math::lerp(transform().position(), target, f));
        } else if (isRunning) {
            // Cleared before SOP starts, so that the next frame at the point does not start a
            // second pause.
            isRunning = false;
            transform().setRotation(eng::math::kIdentity);
            startSequence(SOP());
        }
    }
    // Runs while ragdolled too, so the points stay level with the runner wherever it lies.
    _pos->setPosition(eng::Vec3(0.361f, 0.0f, transform().position().z));
}

void AIPlayer::onDisable() {
    // As the player's runner does: at scene teardown the animator may already be gone.
    if (auto* anim = _anim.tryGet()) anim->SetBool("Running", false);
}

}  // namespace game
