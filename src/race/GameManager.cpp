/*
 * Runs one race from stored progress to the results screen. onCreate loads level, environment and
 * round, then onStart places the runners and measures the course, which gives the start point and
 * scale the frame tick needs. Each frame turns the runners' distances into progress bars and
 * records arrivals in _LastList; GameOver ranks the runners from that list and the last distances.
 * LevelCompleted stores the next round and reloads the scene, while LevelFailed reloads without
 * storing anything.
 */
#include "race/GameManager.h"

#include <algorithm>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbered.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "ragdoll/RagdollHelper.h"
#include "runners/AIPlayer.h"
#include "runners/Player.h"
#include "traffic/StoredProgress.h"
#include "traffic/TarfficeManager.h"

namespace game {

eng::Ref<GameManager> GameManager::_instance;
// Lerp fractions of the zoom in (t) and the zoom back (t1), advanced by onPhysicsTick; each
// returns to 0 when its phase ends.
float GameManager::t = 0;
float GameManager::t1 = 0;

namespace {

// Integers in the store are 32-bit: the largest level is the last one, played again and again.
int32_t nextLevel(int32_t v) { return v == INT32_MAX ? v : v + 1; }

// Gives the list itself, not a copy, and callers must test the pointer for null.
std::vector<eng::Ref<eng::GameObject>>* obstacleSets(GameManager& g, int32_t environment) {
    return eng::numbered(environment, g._obCollider0, g._obCollider1, g._obCollider2, g._obCollider3, g._obCollider4);
}

}  // namespace

void GameManager::onCreate() {
    _instance = this;
    engine().provide<RaceHooks>(*this);
    engine().provide<RaceView>(*this);
    // Range-checked: whatever the store holds gives a playable race.
    const StoredProgress stored = StoredProgress::read(engine().subsystem<eng::SettingsStore>());
    if (!stored.mended.empty()) engine().log().warning("stored progress mended: " + stored.mended);
    PlayerLevel = stored.level;
    Txt_Level->text = "Level " + std::to_string(PlayerLevel);
    EnvironmentNumber = stored.environment;
    // Kept for LevelCompleted, which then writes the environment back even when it does not
    // change.
    environmentMended_ = stored.environmentMended;
    roundnumber = stored.round;
    Txt_PerviousLevel->text = std::to_string(PlayerLevel);
    Txt_NextLevel->text = std::to_string(nextLevel(PlayerLevel));
    // The time scale belongs to the engine rather than to this object, so it is put back to 1 for
    // the new race.
    engine().time().setTimeScale(1.0f);
    engine().log().info("envir\t" + std::to_string(EnvironmentNumber) + "\t" + std::to_string(roundnumber));
    // Leaves just the current round's obstacle set active: round 2 keeps entry 2 and switches the
    // others off.
    if (auto* sets = obstacleSets(*this, EnvironmentNumber)) {
        for (size_t i = 0; i < sets->size(); ++i) (*sets)[i]->setActive(static_cast<int32_t>(i) == roundnumber);
    }
}

void GameManager::LevelCompleted() {
    auto& store = engine().subsystem<eng::SettingsStore>();
    PlayerLevel = nextLevel(PlayerLevel);
    // One group: a crash between the writes must never leave a level advanced without its round.
    store.atomically([&] {
        store.setInt("PlayerLevel", PlayerLevel);
        // Rounds run 0 to 3 within an environment, and environments 0 to 4 in a cycle. After
        // environment 4, round 3, r is 4, so round 0 is stored and e goes from 5 back to 0.
        const int32_t r = roundnumber + 1;
        if (r <= 3) {
            store.setInt("Roundnumber", r);
            // The environment stays the same here, so it is normally not written. After a mended
            // read the stored value differs from the one just played, and the new round must be
            // saved beside the right one.
            if (environmentMended_) store.setInt("Environnumber", EnvironmentNumber);
        } else {
            store.setInt("Roundnumber", 0);
            int32_t e = EnvironmentNumber + 1;
            if (e >= 5) e = 0;
            store.setInt("Environnumber", e);
        }
    });
    // The round and environment members still hold the old values; the next onCreate picks up the
    // stored ones.
    engine().scenes().reload();
}

// The store is untouched, so the same level, environment and round are played again.
void GameManager::LevelFailed() { engine().scenes().reload(); }

// ---------------------------------------------------------------------------------------------
// Placement and finish line

void GameManager::onStart() { SetPositionOfPlayer(); }

void GameManager::SetPositionOfPlayer() {
    for (size_t i = 0; i < Levels.size(); ++i) Levels[i]->setActive(static_cast<int32_t>(i) == EnvironmentNumber);

    const auto* sets = eng::numbered(EnvironmentNumber, _PlayerPositions0, _PlayerPositions1, _PlayerPositions2,
                                     _PlayerPositions3, _PlayerPositions4);
    // Without a position set for this environment and round, no runner control is given a position
    // or enabled here, but the course is still measured below.
    if (sets && roundnumber >= 0 && static_cast<size_t>(roundnumber) < sets->size()) {
        // One entry per round; its child k is the start spot of runner k, so it needs as many
        // children as there are runners.
        eng::Transform& set = *(*sets)[static_cast<size_t>(roundnumber)];
        for (size_t k = 0; k < _players.size(); ++k) {
            eng::GameObject& root = runnerRoot(static_cast<int>(k));
            if (k == 0) {
                Player& p = root.requireComponent<Player>();
                // Assigned before enabling, so whatever runs on enabling already finds the start
                // spot.
                p._pos = &set.child(0);
                p.setEnabled(true);
            } else {
                AIPlayer& ai = root.requireComponent<AIPlayer>();
                ai._pos = &set.child(static_cast<int>(k));
                ai.setEnabled(true);
            }
        }
    }
    TarfficeManager::_instace->SetPath();
    // The course is measured from where runner 0 stands at this moment. From (0, 0, 10) the finish
    // is (0, 0, 24.5), Distance is 14.5 and Val about 0.069, so a runner 7.25 away has progress
    // 0.5. The finish has x and y 0, so a start off that axis makes Distance longer than 14.5.
    startpoint = eng::at(_players, 0)->position();
    LastPoint = eng::Vec3(0.0f, 0.0f, startpoint.z + 14.5f);
    lastPointFinishLine->setPosition(LastPoint);
    Distance = eng::math::distance(eng::at(_players, 0)->position(), LastPoint);
    Val = 1.0f / Distance;
}

// _players holds transforms tracked inside the runners, while Player, AIPlayer and RagdollHelper
// sit on the parent object. Throws instead of returning null, so callers need no check.
eng::GameObject& GameManager::runnerRoot(int k) const {
    eng::Transform* parent = eng::at(_players, k)->parent();
    if (!parent) throw eng::NullReference("a tracked runner transform has no runner root");
    return parent->gameObject();
}

Player& GameManager::playerControl() {
    eng::GameObject& root = runnerRoot(0);
    Player* p = player_.tryGet();
    // The cached control is looked up again when it is gone or when _players[0] now belongs to
    // another root.
    if (!p || &p->gameObject() != &root) player_ = p = &root.requireComponent<Player>();
    return *p;
}

AIPlayer& GameManager::aiControl(int k) {
    eng::GameObject& root = runnerRoot(k);
    // k is the runner's index in _players, 1 to 3 for the AI runners, not a count that starts at
    // the first AI.
    eng::Ref<AIPlayer>& ref = ai_.at(static_cast<size_t>(k));
    AIPlayer* ai = ref.tryGet();
    if (!ai || &ai->gameObject() != &root) ref = ai = &root.requireComponent<AIPlayer>();
    return *ai;
}

// ---------------------------------------------------------------------------------------------
// Race monitor

void GameManager::onFrameTick() {
    const float dt = static_cast<float>(engine().time().deltaTime());
    eng::Image* bars[4] = {&*Progress0, &*Progress1, &*Progress2, &*Progress3};
    for (int k = 0; k < 4; ++k) {
        // Straight-line distance from runner 0's start for all four runners, so one scale serves
        // every bar. It is also stored on the runner below, where GameOver reads it for the
        // ranking.
        const float d = eng::math::distance(startpoint, eng::at(_players, k)->position());
        eng::Image& bar = *bars[k];
        // The bar eases towards its target instead of jumping: at a dt of 0.02 it covers 4% of the
        // gap, so a fill of 0.5 with target 1 becomes 0.52.
        bar.setFillAmount(eng::math::lerp(bar.fillAmount(), d * Val, 2.0f * dt));
        if (k == 0) playerControl().Distance = d;
        else aiControl(k).Distance = d;
    }

    // Arrival is judged by the eased bar, not by the distance, so it comes some time after the
    // runner has covered Distance.
    if (Progress0->fillAmount() >= 1.0f) {
        isGameOver = true;
        Player& p = playerControl();
        // The control is disabled on arrival, so this block runs once although the bar stays full.
        // Both flags are set before BackToNormal so that code run from that call sees a finished
        // player.
        if (p.enabled()) {
            p.setEnabled(false);
            p.isCompleted = true;
            // Standing the runner up ends the race from the ragdoll side, inside this call.
            runnerRoot(0).requireComponent<RagdollHelper>().BackToNormal();
            _LastList.emplace_back(&eng::at(_players, 0)->gameObject());
        }
    }
    // Records an AI runner once, since a disabled one is skipped. Its index in _LastList is its
    // finishing place, so entries must be added in order of arrival.
    auto arrive = [&](int k) {
        AIPlayer& ai = aiControl(k);
        if (!ai.enabled()) return;
        ai.setEnabled(false);
        ai.isCompleted = true;
        _LastList.emplace_back(&eng::at(_players, k)->gameObject());
    };
    if (Progress1->fillAmount() >= 1.0f) arrive(1);
    // Runners 2 and 3 share one chain: runner 3 is only looked at while bar 2 is not full.
    if (Progress2->fillAmount() >= 1.0f) arrive(2);
    else if (Progress3->fillAmount() >= 1.0f) arrive(3);
}

void GameManager::onPhysicsTick() {
    if (!ZoomCam && !ZoomCamBack) return;
    // A zoom needs its camera: without one the tick ends here and the timers stand still.
    static_cast<void>(*_mainCam);
    const float step = static_cast<float>(engine().time().deltaTime());
    if (ZoomCam) {
        // The fraction is used before it is advanced, so the first tick gives MaxZoom itself. With
        // MaxZoom 60 and MinZoom 40, a t of 0.5 gives 50. The phase ends on exact equality, so
        // lerp has to return MinZoom itself at the end.
        zoomFieldOfView_ = eng::math::lerp(MaxZoom, MinZoom, t);
        t += step;
        if (*zoomFieldOfView_ == MinZoom) {
            ZoomCam = false;
            ZoomCamBack = true;
            t = 0;
        }
    }
    // Not an else: the tick that finishes the zoom in also starts the way back, whose first value
    // is MinZoom again.
    if (ZoomCamBack) {
        zoomFieldOfView_ = eng::math::lerp(MinZoom, MaxZoom, t1);
        t1 += step;
        if (*zoomFieldOfView_ == MaxZoom) {
            // Normal speed returns only when the view is fully back at MaxZoom.
            engine().time().setTimeScale(1.0f);
            t1 = 0;
            ZoomCamBack = false;
        }
    }
}

std::optional<float> GameManager::hitZoomFieldOfView(const eng::Camera& camera) const {
    // Other cameras get no override, and neither does the main one before a first zoom. Afterwards
    // the main camera keeps receiving the last value, MaxZoom once the zoom back has ended.
    if (_mainCam.tryGet() != &camera) return std::nullopt;
    return zoomFieldOfView_;
}

// ---------------------------------------------------------------------------------------------
// Race results

void GameManager::GameOver() {
    // OP is filled below and not cleared, so a second pass would add the distances again and shift
    // the ranks.
    if (isdone) return;
    _JoyStick->setActive(false);
    isdone = true;
    eng::at(_Panels, 0)->setActive(false);
    for (auto& c : ConfettiEffect) c->setActive(true);
    Trafficemanager->setActive(false);
    Trafficemanager->requireComponent<TarfficeManager>().DestroyAll();

    Player& player = runnerRoot(0).requireComponent<Player>();
    AIPlayer* ai[4] = {nullptr, &runnerRoot(1).requireComponent<AIPlayer>(),
                       &runnerRoot(2).requireComponent<AIPlayer>(), &runnerRoot(3).requireComponent<AIPlayer>()};
    player.setEnabled(false);
    // arrive skips disabled runners, so an AI runner that fills its bar after this is not
    // recorded.
    for (int k = 1; k <= 3; ++k) ai[k]->setEnabled(false);

    auto distanceOf = [&](int k) { return k == 0 ? player.Distance : ai[k]->Distance; };
    auto colourOf = [&](int k) { return k == 0 ? player.PlayerColor : ai[k]->PlayerColor; };
    auto nameOf = [&](int k) -> const std::string& { return k == 0 ? player.Playername : ai[k]->Playername; };
    // Finishing place of runner k, or -1 if it has not arrived. It compares the tracked object,
    // not the runner root, because that is what the arrivals store.
    auto arrivedAt = [&](int k) -> long long {
        eng::GameObject* tracked = &eng::at(_players, k)->gameObject();
        for (size_t i = 0; i < _LastList.size(); ++i)
            if (_LastList[i].tryGet() == tracked) return static_cast<long long>(i);
        return -1;
    };

    // Arrivals first in their order, then the others by decreasing distance; equal distances
    // share a row (the first equal entry).
    for (int k = 0; k < 4; ++k)
        if (arrivedAt(k) < 0) OP.push_back(distanceOf(k));
    std::sort(OP.begin(), OP.end());
    std::reverse(OP.begin(), OP.end());
    // Row for each runner, 0 being first place. If runner 2 alone has arrived it gets 0; with
    // distances 12, 9 and 9 for the rest, OP is 12, 9, 9 and they get 1, 2 and 2, leaving row 3
    // untouched.
    long long rank[4];
    for (int k = 0; k < 4; ++k) {
        const long long arrived = arrivedAt(k);
        if (arrived >= 0) {
            rank[k] = arrived;
        } else {
            // Exact float comparison works because OP holds the very values distanceOf returned,
            // so the search finds an entry for every runner that has not arrived.
            const auto it = std::find(OP.begin(), OP.end(), distanceOf(k));
            rank[k] = static_cast<long long>(it - OP.begin()) + static_cast<long long>(_LastList.size());
        }
    }
    auto shown = [](float distance) { return eng::math::format0000(static_cast<double>(distance) * 100.0); };

    // Only rank 0 wins. With no arrivals, a tie for the greatest distance also gives the player
    // rank 0, hence a win.
    if (rank[0] != 0) {
        LossSound();
        eng::at(_Panels, 2)->setActive(true);
        eng::at(_Panels, 1)->setActive(false);
        // The result rows are indexed by place, not by runner.
        for (int k = 0; k < 4; ++k) eng::at(BGImage_tryAgain, rank[k])->color = colourOf(k);
        for (int k = 0; k < 4; ++k) eng::at(Txt_Dist_tryAgain, rank[k])->text = shown(distanceOf(k));
        for (int k = 0; k < 4; ++k) eng::at(Txt_Names_tryAgain, rank[k])->text = nameOf(k);
        return;
    }
    LastPlayer->setActive(true);
    LastCar->setActive(true);
    WinSound();
    // Deactivated, not destroyed, so the player's fields can still be read for the rows below.
    runnerRoot(0).setActive(false);
    eng::at(player.obs, 0)->setActive(false);
    eng::at(player.obs, 1)->setActive(true);
    eng::at(BGImage, 0)->color = player.PlayerColor;
    for (int k = 1; k < 4; ++k) eng::at(BGImage, rank[k])->color = colourOf(k);
    eng::at(Txt_Dist, 0)->text = shown(player.Distance);
    for (int k = 1; k < 4; ++k) eng::at(Txt_Dist, rank[k])->text = shown(distanceOf(k));
    eng::at(Txt_Names, 0)->text = player.Playername;
    for (int k = 1; k < 4; ++k) eng::at(Txt_Names, rank[k])->text = nameOf(k);
}

// The win branch of GameOver opens no panel itself; panel 1 appears here after the wait. Run after
// a loss, this would replace panel 2 with panel 1.
eng::Sequence GameManager::ActiveScreen() {
    co_await eng::waitSeconds(1.5);
    eng::at(_Panels, 1)->setActive(true);
    eng::at(_Panels, 2)->setActive(false);
}

void GameManager::HitSound() {
    // A hit that comes while the source is still playing is dropped, so quick hits do not pile up.
    if (!Aud_Src->isPlaying()) Aud_Src->PlayOneShot(Aud_HitSound);
}

void GameManager::WinSound() {
    // Takes over the music source, so the cheering replaces its clip instead of playing beside it.
    Bgm_src->clip = Aud_Cheering;
    Bgm_src->Play();
}

void GameManager::LossSound() {
    Bgm_src->clip = Aud_booing;
    Bgm_src->Play();
}

// Shows panel u alone; an index outside the list, such as -1, hides them all.
void GameManager::PanelActiveDeActive(int u) {
    for (size_t i = 0; i < _Panels.size(); ++i) _Panels[i]->setActive(static_cast<int>(i) == u);
}

void GameManager::reflect(eng::TypeBuilder<GameManager>& b) {
    // Content refers to these fields and methods by the quoted names, and UI bindings find methods
    // through them, so renaming a string breaks content that uses it.
    b.field("_obCollider0", &GameManager::_obCollider0)
        .field("_obCollider1", &GameManager::_obCollider1)
        .field("_obCollider2", &GameManager::_obCollider2)
        .field("_obCollider3", &GameManager::_obCollider3)
        .field("_obCollider4", &GameManager::_obCollider4)
        .field("_mainCam", &GameManager::_mainCam)
        .field("ZoomCam", &GameManager::ZoomCam)
        .field("ZoomCamBack", &GameManager::ZoomCamBack)
        .field("MaxZoom", &GameManager::MaxZoom)
        .field("MinZoom", &GameManager::MinZoom)
        .field("_players", &GameManager::_players)
        .field("_Panels", &GameManager::_Panels)
        .field("Progress0", &GameManager::Progress0)
        .field("Progress1", &GameManager::Progress1)
        .field("Progress2", &GameManager::Progress2)
        .field("Progress3", &GameManager::Progress3)
        .field("Levels", &GameManager::Levels)
        .field("BGImage", &GameManager::BGImage)
        .field("Txt_Names", &GameManager::Txt_Names)
        .field("Txt_Dist", &GameManager::Txt_Dist)
        .field("BGImage_tryAgain", &GameManager::BGImage_tryAgain)
        .field("Txt_Names_tryAgain", &GameManager::Txt_Names_tryAgain)
        .field("Txt_Dist_tryAgain", &GameManager::Txt_Dist_tryAgain)
        .field("Txt_PerviousLevel", &GameManager::Txt_PerviousLevel)
        .field("Txt_NextLevel", &GameManager::Txt_NextLevel)
        .field("_JoyStick", &GameManager::_JoyStick)
        .field("Aud_Src", &GameManager::Aud_Src)
        .field("Aud_HitSound", &GameManager::Aud_HitSound)
        .field("Txt_Level", &GameManager::Txt_Level)
        .field("Trafficemanager", &GameManager::Trafficemanager)
        .field("LastCar", &GameManager::LastCar)
        .field("LastPlayer", &GameManager::LastPlayer)
        .field("ConfettiEffect", &GameManager::ConfettiEffect)
        .field("Bgm_src", &GameManager::Bgm_src)
        .field("Aud_Cheering", &GameManager::Aud_Cheering)
        .field("Aud_booing", &GameManager::Aud_booing)
        .field("_PlayerPositions0", &GameManager::_PlayerPositions0)
        .field("_PlayerPositions1", &GameManager::_PlayerPositions1)
        .field("_PlayerPositions2", &GameManager::_PlayerPositions2)
        .field("_PlayerPositions3", &GameManager::_PlayerPositions3)
        .field("_PlayerPositions4", &GameManager::_PlayerPositions4)
        .field("lastPointFinishLine", &GameManager::lastPointFinishLine)
        .method("LevelCompleted", &GameManager::LevelCompleted)
        .method("LevelFailed", &GameManager::LevelFailed)
        .method("PanelActiveDeActive", &GameManager::PanelActiveDeActive);
}

}  // namespace game
