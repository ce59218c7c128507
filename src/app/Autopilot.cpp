#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "dismount/StairDismount.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "race/GameManager.h"
#include "ragdoll/RagdollHelper.h"
#include "runners/CourseBounds.h"
#include "runners/Player.h"

namespace app {

namespace {

// How hard the finger pushes: the stick's deflection (in radii) with the sideways part mixed in.
constexpr float kPush = 0.9f;
// A run reaches its full speed within this long (game seconds) of the stick being pushed.
constexpr double kWindUp = 0.3;
// A tap that did not take is tried again after this long.
constexpr double kRetap = 2.0;

// The autopilot's own stream, apart from the game's, so its choices never shift the traffic.
uint32_t mixSeed(uint32_t seed) { return seed * 2654435761u + 0x5eedu; }

}  // namespace

Autopilot::Autopilot(eng::Engine& engine, uint32_t seed)
    : engine_(engine), random_(mixSeed(seed)), planner_(kHorizon, kSidestep, {kMarginX, kMarginZ}) {}

void Autopilot::update(double dt) {
    clock_ += dt;
    if (engine_.scenes().loadCount() != sceneLoads_) {
        sceneLoads_ = engine_.scenes().loadCount();
        newScene();
    }
    try {
        game::GameManager* gm = game::GameManager::_instance.tryGet();
        if (!gm || !gm->gameObject().activeInHierarchy()) {
            if (playDismount()) return;
            if (const eng::GameObject* start = startButton()) {
                tap(*start, Decision::TapStart);
            } else {
                shownSince_ = -1;
                decision_ = Decision::Idle;
            }
            return;
        }
        if (const eng::GameObject* button = shownPanelButton(*gm)) {
            release();
            tap(*button, Decision::TapPanel);
            return;
        }
        shownSince_ = -1;
        eng::Joystick* joy = nullptr;
        if (eng::GameObject* j = gm->_JoyStick.tryGet(); j && j->activeInHierarchy())
            joy = j->getComponentInChildren<eng::Joystick>();
        if (!steering_ || gm->isGameOver || !joy || !joy->isActiveAndEnabled()) {
            release();
            decision_ = Decision::Idle;
            return;
        }
        drive(*gm, *joy);
    } catch (const std::exception& e) {
        // A scene without what the autopilot looks for: it sits still rather than end the run.
        release();
        if (decision_ != Decision::Idle) engine_.log().warning(std::string("autopilot: ") + e.what());
        decision_ = Decision::Idle;
    }
}

void Autopilot::newScene() {
    release();
    traffic_.clear();
    decision_ = Decision::Idle;
    shownSince_ = -1;
    lastTap_ = -1e9;
    standingSince_ = -1;
    nextPlan_ = -1;
    runningSince_ = -1;
    plannedSteer_.reset();
    lastRunnerTime_ = -1;
}

void Autopilot::drive(game::GameManager& gm, eng::Joystick& joy) {
    if (careless_) {
        decision_ = Decision::Run;
        press(joy, 0);
        return;
    }
    const double now = engine_.time().time();
    const eng::Vec3 p = eng::at(gm._players, 0)->position();
    traffic_.observe(engine_, now);

    const eng::Transform* root = eng::at(gm._players, 0)->parent();
    const auto* rag = root ? root->gameObject().getComponent<game::RagdollHelper>() : nullptr;
    const bool thrown = rag && rag->ragdolled();
    // The run speed comes from the root motion, so it is measured rather than known; a thrown
    // runner's flight says nothing about it, nor do the moments its run winds up.
    const bool running = decision_ == Decision::Run && joy.held();
    if (!running) runningSince_ = -1;
    else if (runningSince_ < 0) runningSince_ = now;
    if (running && !thrown && now - runningSince_ > kWindUp && lastRunnerTime_ >= 0 && now > lastRunnerTime_) {
        const float vz = static_cast<float>((p.z - lastRunner_.z) / (now - lastRunnerTime_));
        if (vz > 0.2f && vz < 6.0f) runSpeed_ += 0.2f * (vz - runSpeed_);
    }
    lastRunner_ = p;
    lastRunnerTime_ = now;

    float side = 0;
    if (const auto* player = root ? root->gameObject().getComponent<game::Player>() : nullptr) side = player->speed;
    const auto* bounds = root ? root->gameObject().getComponent<game::CourseBounds>() : nullptr;
    // A plan's step lasts a tenth of a second; between plans the autopilot keeps to the last step.
    if (now >= nextPlan_) {
        plannedSteer_ = planner_.next(traffic_, {p, runSpeed_, side, bounds, running});
        nextPlan_ = now + RoutePlanner::kStep - 1e-6;
    }
    if (plannedSteer_) {
        decision_ = Decision::Run;
        press(joy, *plannedSteer_);
    } else {
        decision_ = Decision::Yield;
        release();
    }
}

void Autopilot::press(eng::Joystick& joy, float h) {
    auto& input = engine_.subsystem<eng::Input>();
    auto& ui = engine_.subsystem<eng::UiSystem>();
    steer_ = h;
    if (holding_ && !joy.held()) release();  // the press did not take (or the stick let go)
    const eng::UiRect* ring = joy.background.tryGet();
    float radius = 1;
    if (ring) {
        radius = ring->canvasRect().w * 0.5f;
    } else {
        const eng::CanvasRect zone = eng::canvasRectOf(joy.gameObject());
        radius = std::min(zone.w, zone.h) * 0.5f;
    }
    if (const auto* canvas = joy.gameObject().getComponentInParent<eng::Canvas>()) radius *= canvas->scale();
    if (!holding_) {
        // Drag from the stick's centre: the ring's, or the touch zone's without a ring.
        centre_ = ui.screenCenter(ring ? ring->gameObject() : joy.gameObject());
        input.injectPointerDown(centre_);
        holding_ = true;
        fingerAt_ = centre_;
    }
    const float forward = std::sqrt(std::max(kPush * kPush - h * h, 0.0f));
    const eng::Vec2 at = centre_ + eng::Vec2(h, -forward) * radius;  // screen y grows downwards
    if (at != fingerAt_) {
        input.injectPointerMove(at);
        fingerAt_ = at;
    }
}

void Autopilot::release() {
    if (!holding_) return;
    holding_ = false;
    steer_ = 0;
    if (auto* input = engine_.findSubsystem<eng::Input>()) input->injectPointerUp(fingerAt_);
}

void Autopilot::tap(const eng::GameObject& button, Decision why) {
    decision_ = why;
    if (shownSince_ < 0) shownSince_ = clock_;
    if (clock_ - shownSince_ < kReadPanel || clock_ - lastTap_ < kRetap) return;
    auto* input = engine_.findSubsystem<eng::Input>();
    auto* ui = engine_.findSubsystem<eng::UiSystem>();
    if (!input || !ui) return;
    input->injectClick(ui->screenCenter(button));
    lastTap_ = clock_;
    ++taps_;
}

bool Autopilot::playDismount() {
    // A person taps the runner, watches it tumble down the stairs, then stands it up to go again.
    constexpr double kBeforeTap = 1.0;  // seconds standing before the next shove
    constexpr double kLyingDown = 4.0;  // seconds after a shove before standing it up
    game::StairDismount* controller = nullptr;
    for (const auto& o : engine_.objects())
        if (auto* c = o->getComponent<game::StairDismount>(); c && c->isActiveAndEnabled()) {
            controller = c;
            break;
        }
    if (!controller) return false;
    auto* input = engine_.findSubsystem<eng::Input>();
    auto* ui = engine_.findSubsystem<eng::UiSystem>();
    const eng::Camera* camera = eng::Camera::main(engine_);
    if (!input || !ui || !camera || camera->pixelWidth() <= 0 || camera->pixelHeight() <= 0) return true;
    auto& helper = controller->gameObject().requireComponent<game::RagdollHelper>();
    if (helper.state == game::RagdollState::animated) {
        // Counted from the end of the get-up, when the runner is back at the top.
        if (standingSince_ < 0) standingSince_ = clock_;
        if (clock_ - standingSince_ < kBeforeTap) return true;
        const eng::Vec3 p = camera->worldToScreenPoint(helper.anim->bone(eng::HumanBone::Hips).position());
        const eng::Vec2 screen = ui->screenSize();
        const float w = static_cast<float>(camera->pixelWidth()), h = static_cast<float>(camera->pixelHeight());
        // Camera pixels count up from the bottom; window positions count down from the top.
        input->injectClick({p.x / w * screen.x, (h - p.y) / h * screen.y});
        lastTap_ = clock_;
        standingSince_ = clock_;  // a tap that misses is tried again after the same wait
        ++taps_;
        return true;
    }
    standingSince_ = -1;
    if (clock_ - lastTap_ > kLyingDown) {
        input->injectKeyDown(eng::Key::Space);
        input->injectKeyUp(eng::Key::Space);
        lastTap_ = clock_;
    }
    return true;
}

const eng::GameObject* Autopilot::shownPanelButton(game::GameManager& gm) const {
    // Element 1 is the win panel, element 2 the try-again panel.
    for (size_t i = 1; i < gm._Panels.size() && i <= 2; ++i) {
        const eng::GameObject* panel = gm._Panels[i].tryGet();
        if (!panel || !panel->activeInHierarchy()) continue;
        if (const auto* b = panel->getComponentInChildren<eng::Button>();
            b && b->isActiveAndEnabled() && b->interactable)
            return &b->gameObject();
    }
    return nullptr;
}

const eng::GameObject* Autopilot::startButton() const {
    for (const auto& o : engine_.objects()) {
        if (!o->activeInHierarchy()) continue;
        const auto* b = o->getComponent<eng::Button>();
        if (!b || !b->isActiveAndEnabled() || !b->interactable) continue;
        for (const auto& binding : b->onClick)
            if (binding.method == "StarGame") return o.get();
    }
    return nullptr;
}

}  // namespace app
