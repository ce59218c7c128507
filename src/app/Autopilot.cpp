#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <vector>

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
// Once it lets go for a car, it waits at least this long (real seconds) before pushing again.
constexpr double kMinYield = 0.15;
// A tap that did not take is tried again after this long.
constexpr double kRetap = 2.0;

// The autopilot's own stream, apart from the game's, so its choices never shift the traffic.
uint32_t mixSeed(uint32_t seed) { return seed * 2654435761u + 0x5eedu; }

}  // namespace

Autopilot::Autopilot(eng::Engine& engine, uint32_t seed) : engine_(engine), random_(mixSeed(seed)) {}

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
    yieldUntil_ = -1;
    lastRunnerTime_ = -1;
}

void Autopilot::drive(game::GameManager& gm, eng::Joystick& joy) {
    const double now = engine_.time().time();
    const eng::Vec3 p = eng::at(gm._players, 0)->position();
    traffic_.observe(engine_, now);

    // The run speed comes from the root motion, so it is measured rather than known; a thrown
    // runner's flight says nothing about it.
    const eng::Transform* root = eng::at(gm._players, 0)->parent();
    const auto* rag = root ? root->gameObject().getComponent<game::RagdollHelper>() : nullptr;
    const bool thrown = rag && rag->ragdolled();
    if (decision_ == Decision::Run && !thrown && joy.held() && lastRunnerTime_ >= 0 && now > lastRunnerTime_) {
        const float vz = static_cast<float>((p.z - lastRunner_.z) / (now - lastRunnerTime_));
        if (vz > 0.2f && vz < 6.0f) runSpeed_ += 0.2f * (vz - runSpeed_);
    }
    lastRunner_ = p;
    lastRunnerTime_ = now;

    float side = 0;
    if (const auto* player = root ? root->gameObject().getComponent<game::Player>() : nullptr) side = player->speed;
    const auto* bounds = root ? root->gameObject().getComponent<game::CourseBounds>() : nullptr;
    const float edge = bounds ? std::min(std::abs(bounds->minX), std::abs(bounds->maxX)) : 0.0f;
    const std::optional<float> steer = clock_ >= yieldUntil_ ? chooseSteer(p, side, edge) : std::nullopt;
    if (steer) {
        decision_ = Decision::Run;
        press(joy, *steer);
    } else {
        if (decision_ != Decision::Yield) yieldUntil_ = clock_ + kMinYield;
        decision_ = Decision::Yield;
        release();
    }
}

std::optional<float> Autopilot::chooseSteer(eng::Vec3 p, float sideSpeed, float edge) const {
    const eng::Vec2 margin{kMarginX, kMarginZ};
    // Plans of the form "run with this much sideways push for a while, then stand", scored by how
    // far ahead they get without meeting a car; it follows the first step of the best one and
    // plans again at the next look. The sideways part moves the runner across while it keeps
    // running ahead, so a sidestep can clear a car that waiting would let pass.
    std::vector<float> sides{0.0f};
    if (sideSpeed > 0) {
        if (steer_ != 0) sides.push_back(steer_);            // no swinging from side to side
        const float towardsMiddle = p.x > 0 ? -1.0f : 1.0f;  // the edges leave no room for the next car
        for (float h : {kSidestep, kPush}) {
            sides.push_back(towardsMiddle * h);
            sides.push_back(-towardsMiddle * h);
        }
    }
    constexpr int kSteps = 10;
    double bestRun = -1, latestConflict = -1;
    float bestSide = 0, latestSide = 0;
    for (float h : sides) {
        const eng::Vec3 velocity{h * sideSpeed, 0, runSpeed_};
        for (int k = kSteps; k >= 0; --k) {
            const double run = kHorizon * k / kSteps;
            if (edge > 0 && std::abs(p.x + velocity.x * static_cast<float>(run)) > edge) continue;
            const double conflict = traffic_.firstConflict(p, velocity, kHorizon, margin, run);
            if (conflict == TrafficWatch::kNever) {
                if (run > bestRun) {
                    bestRun = run;
                    bestSide = h;
                }
                break;  // shorter runs of this plan get less far
            }
            if (k == kSteps && conflict > latestConflict) {
                latestConflict = conflict;
                latestSide = h;
            }
        }
    }
    if (bestRun > 0) return bestSide;
    if (bestRun == 0) return std::nullopt;  // standing here is safe, running on is not
    // Nothing is safe: outrun the car, unless standing meets it later than any run does.
    if (traffic_.firstConflict(p, eng::Vec3(0.0f), kHorizon, margin) > latestConflict) return std::nullopt;
    return latestSide;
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
