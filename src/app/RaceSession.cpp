/*
 * Plays races frame by frame and reports each one as it ends. step runs the autopilot and one
 * engine frame, notices a scene load by the changed load count and lets sceneLoaded reset the
 * state of the race. While racing_ is set, watch follows the race until a result panel shows and
 * then stores and prints the report; clearing racing_ keeps it to one report per scene load.
 */
#include "app/RaceSession.h"

#include <cstdio>
#include <string>

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Text.h"
#include "race/GameManager.h"
#include "ragdoll/RagdollHelper.h"

namespace app {

namespace {

// An index past the end or a label that is gone reads as empty text, so the report keeps its four
// rows.
std::string textOf(const std::vector<eng::Ref<eng::Text>>& labels, size_t i) {
    const eng::Text* t = i < labels.size() ? labels[i].tryGet() : nullptr;
    return t ? t->text : std::string();
}

bool shown(const std::vector<eng::Ref<eng::GameObject>>& panels, size_t i) {
    const eng::GameObject* p = i < panels.size() ? panels[i].tryGet() : nullptr;
    return p && p->activeInHierarchy();
}

}  // namespace

RaceSession::RaceSession(eng::Engine& engine, const Options& options, std::FILE* out)
    : engine_(engine), options_(options), out_(out), autopilot_(engine, options.seed), hash_(engine) {
    // A headless run without an input script has no other player, so the autopilot takes over.
    // With a script, steering is left to the script even when the autopilot is on.
    pilot_ = options.autopilot || (options.headless && options.input.empty());
    autopilot_.setSteering(options.input.empty());
    autopilot_.setCareless(options.careless);
    // Taken before the first step, so that the scene already loaded counts as the first race and
    // not as a reload.
    sceneLoads_ = engine_.scenes().loadCount();
    sceneLoaded();
}

void RaceSession::step(double dt) {
    if (done_) return;
    if (pilot_) autopilot_.update(dt);
    engine_.frame(dt);
    if (engine_.scenes().loadCount() != sceneLoads_) {
        sceneLoads_ = engine_.scenes().loadCount();
        // The last race's button has done its work (stored the progress, asked for the reload).
        if (static_cast<int>(reports_.size()) >= options_.races && (pilot_ || options_.headless)) {
            done_ = true;
            return;
        }
        sceneLoaded();
    }
    game::GameManager* gm = game::GameManager::_instance.tryGet();
    if (gm && racing_) watch(*gm);
    // A race, or the tap that follows it, that hangs would keep a headless run going forever; so
    // would a scene that has no race (and no end) of its own.
    if (options_.headless && engine_.time().time() - startedAt_ > options_.raceTimeLimit) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", options_.raceTimeLimit);
        // A race still running has no report yet, hence the added 1: two reported and a third
        // under way gives race 3.
        if (gm)
            engine_.log().error("race " + std::to_string(reports_.size() + (racing_ ? 1 : 0)) + " did not end within " +
                                limit + " game seconds");
        else
            engine_.log().error("the scene '" + engine_.scenes().currentName() + "' did not end within " + limit +
                                " game seconds (it has no race to end)");
        failed_ = true;
        done_ = true;
    }
}

void RaceSession::sceneLoaded() {
    racing_ = game::GameManager::_instance.tryGet() != nullptr;
    decided_ = false;
    startedAt_ = engine_.time().time();
    hits_ = 0;
    thrown_ = false;
}

void RaceSession::watch(game::GameManager& gm) {
    const double now = engine_.time().time();
    if (!gm.isGameOver) {
        const eng::Transform* root = gm._players.empty() ? nullptr : gm._players[0].tryGet();
        root = root ? root->parent() : nullptr;
        const auto* rag = root ? root->gameObject().getComponent<game::RagdollHelper>() : nullptr;
        const bool thrown = rag && rag->ragdolled();
        // Counts the change from upright to thrown, so a throw that lasts 40 frames is one hit.
        if (thrown && !thrown_) ++hits_;
        thrown_ = thrown;
    }
    // Keeps the time of the first frame seen with the game over; the panel may show later, and
    // that wait must not count as race time.
    if (!decided_ && gm.isGameOver) {
        decided_ = true;
        decidedAt_ = now;
    }
    // Element 1 is the win panel, element 2 the try-again panel.
    const bool win = shown(gm._Panels, 1);
    if (!win && !shown(gm._Panels, 2)) return;
    // A panel can show without the game over having been seen, and the present time is used then.
    if (!decided_) decidedAt_ = now;
    RaceReport r = report(gm, win);
    reports_.push_back(r);
    racing_ = false;
    if (out_) {
        const std::string s = options_.json ? r.json() : r.text();
        std::fputs(s.c_str(), out_);
        std::fflush(out_);
    }
}

RaceReport RaceSession::report(game::GameManager& gm, bool win) {
    RaceReport r;
    // report runs before watch stores its result, so the first race finds an empty list and gets
    // number 1.
    r.race = static_cast<int>(reports_.size()) + 1;
    r.level = gm.PlayerLevel;
    r.environment = gm.environmentNumber();
    r.round = gm.roundNumber();
    r.win = win;
    r.seconds = decidedAt_ - startedAt_;
    r.hits = hits_;
    r.state = StateHash::hex(hash_.compute());
    const auto& names = win ? gm.Txt_Names : gm.Txt_Names_tryAgain;
    const auto& dists = win ? gm.Txt_Dist : gm.Txt_Dist_tryAgain;
    for (size_t i = 0; i < r.rows.size(); ++i) r.rows[i] = {textOf(names, i), textOf(dists, i)};
    return r;
}

}  // namespace app
