// The race controller on the real race scene: placement and finish line, the ranking and the
// result rows, the "0000" distances, the race end running once, and the hit zoom.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/HitZoom.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "race/GameManager.h"
#include "race/RaceTestSupport.h"
#include "runners/AIPlayer.h"
#include "runners/Player.h"

namespace {

using test::kDt;

struct Control : ::testing::Test {
    std::unique_ptr<eng::Engine> engine = test::makeGameEngine(test::contentDir());
    void load(int environment = 0, int round = 0) {
        auto& store = engine->subsystem<eng::SettingsStore>();
        store.setInt("Environnumber", environment);
        store.setInt("Roundnumber", round);
        engine->scenes().loadBuildList();
        ASSERT_TRUE(engine->scenes().loadNow("2"));
        engine->frame(kDt);  // the set-up runs before the first frame
    }
    game::GameManager& gm() { return *game::GameManager::_instance; }
    eng::GameObject& root(int k) { return gm()._players.at(static_cast<size_t>(k))->parent()->gameObject(); }
    game::Player& player() { return root(0).requireComponent<game::Player>(); }
    game::AIPlayer& ai(int k) { return root(k).requireComponent<game::AIPlayer>(); }
    void setDistance(int k, float d) {
        if (k == 0) player().Distance = d;
        else ai(k).Distance = d;
    }
    std::string name(int k) { return k == 0 ? player().Playername : ai(k).Playername; }
};

TEST_F(Control, PlacesTheRunnersOfEnvironmentTwoRoundOne) {
    load(2, 1);
    for (int e = 0; e < 5; ++e) EXPECT_EQ(gm().Levels.at(static_cast<size_t>(e))->activeSelf(), e == 2);
    eng::Transform& set = *gm()._PlayerPositions2.at(1);
    EXPECT_EQ(player()._pos.tryGet(), &set.child(0));
    EXPECT_TRUE(player().enabled());
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(ai(k)._pos.tryGet(), &set.child(k)) << k;
        EXPECT_TRUE(ai(k).enabled()) << k;
    }
    // This round's start is off the line x = 0: the finish is still on it, 14.5 ahead.
    const eng::Vec3 start = gm().startpoint;
    ASSERT_NE(start.x, 0.0f);
    EXPECT_EQ(gm().LastPoint, eng::Vec3(0, 0, start.z + 14.5f));
    EXPECT_EQ(gm().lastPointFinishLine->position(), gm().LastPoint);
    EXPECT_FLOAT_EQ(gm().Distance, std::sqrt(start.x * start.x + start.y * start.y + 14.5f * 14.5f));
    EXPECT_GT(gm().Distance, 14.5f);
    EXPECT_FLOAT_EQ(gm().Val, 1.0f / gm().Distance);
}

TEST_F(Control, AStoredEnvironmentOutOfRangeIsPlayedAsTheLevelsOwn) {
    load(5, 0);  // level 0: environment 0
    EXPECT_EQ(gm().environmentNumber(), 0);
    for (size_t i = 0; i < gm().Levels.size(); ++i) EXPECT_EQ(gm().Levels[i]->activeSelf(), i == 0) << i;
    EXPECT_TRUE(player().enabled());
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(ai(k).enabled());
    EXPECT_EQ(gm().LastPoint.z, gm().startpoint.z + 14.5f);
    EXPECT_GT(gm().Val, 0.0f);
}

TEST_F(Control, RanksArrivalsFirstThenByDistanceAndFillsTheRows) {
    struct Case {
        const char* what;
        std::vector<int> arrived;  // runners in _LastList, in order
        float d[4];
        bool win;
        int rows[4];  // which runner's name each row shows
    } cases[] = {
        {"player farthest", {}, {14.6f, 10, 12, 8}, true, {0, 2, 1, 3}},
        {"runner 2 arrived first", {2}, {14.6f, 10, 15, 8}, false, {2, 0, 1, 3}},
        {"runners 1 then 3 arrived", {1, 3}, {14.6f, 15, 9, 15.5f}, false, {1, 3, 0, 2}},
        {"a computer runner farther", {}, {14.6f, 16, 9, 8}, false, {1, 0, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine = test::makeGameEngine(test::contentDir());
        load();
        for (int k : c.arrived) gm()._LastList.emplace_back(&gm()._players.at(static_cast<size_t>(k))->gameObject());
        for (int k = 0; k < 4; ++k) setDistance(k, c.d[k]);
        gm().GameOver();
        EXPECT_EQ(gm()._Panels.at(2)->activeSelf(), !c.win);
        const auto& names = c.win ? gm().Txt_Names : gm().Txt_Names_tryAgain;
        for (int row = 0; row < 4; ++row) EXPECT_EQ(names.at(static_cast<size_t>(row))->text, name(c.rows[row])) << row;
        EXPECT_EQ(gm().LastPlayer->activeSelf(), c.win);
        EXPECT_EQ(root(0).activeSelf(), !c.win);
    }
}

TEST_F(Control, EqualDistancesShareARowAndTheNextRowKeepsItsSceneText) {
    load();
    const std::string untouched = gm().Txt_Names_tryAgain.at(1)->text;
    setDistance(0, 5);
    setDistance(1, 9);
    setDistance(2, 3);
    setDistance(3, 9);
    gm().GameOver();
    EXPECT_EQ(gm().Txt_Names_tryAgain.at(0)->text, name(3));  // runner 3 wrote the shared row last
    EXPECT_EQ(gm().Txt_Names_tryAgain.at(2)->text, name(0));
    EXPECT_EQ(gm().Txt_Names_tryAgain.at(3)->text, name(2));
    EXPECT_EQ(gm().Txt_Names_tryAgain.at(1)->text, untouched);
}

TEST_F(Control, DistancesShowAsHundredthsInFourDigitsAndTheRaceEndsOnce) {
    load();
    setDistance(0, 0.004f);    // 0.4 rounds to 0
    setDistance(1, 123.456f);  // five digits
    setDistance(2, 14.5f);
    setDistance(3, 3.2f);
    gm().GameOver();
    std::vector<std::string> shown;
    for (auto& t : gm().Txt_Dist_tryAgain) shown.push_back(t->text);
    EXPECT_EQ(shown, (std::vector<std::string>{"12346", "1450", "0320", "0000"}));
    setDistance(1, 1);
    gm().GameOver();  // a second race end changes nothing
    EXPECT_EQ(gm().Txt_Dist_tryAgain.at(0)->text, "12346");
}

TEST_F(Control, TheHitZoomNarrowsAndWidensAndASecondHitCarriesOn) {
    load();
    test::runToGo(*engine, 0.02);
    auto& cam = *gm()._mainCam;
    // The zoom is the race camera's alone: another camera with a HitZoom keeps its own view.
    auto& other = engine->createObject("Other camera").addComponent<eng::Camera>();
    other.fieldOfView = 70;
    other.gameObject().addComponent<game::HitZoom>();
    const float maxZoom = gm().MaxZoom, minZoom = gm().MinZoom;
    game::GameManager::t = 0;
    game::GameManager::t1 = 0;
    gm().ZoomCam = true;
    int steps = 0;
    while (gm().ZoomCam && steps < 200) {
        engine->frame(0.02);
        ++steps;
    }
    EXPECT_NEAR(steps, 51, 1);  // one second of 0.02 s steps, and the step that lands on MinZoom
    EXPECT_TRUE(gm().ZoomCamBack);
    for (int i = 0; i < 25; ++i) engine->frame(0.02);
    const float halfBack = cam.fieldOfView;
    EXPECT_GT(halfBack, minZoom);
    gm().ZoomCam = true;  // struck again while zooming back
    engine->frame(0.02);
    engine->time().setTimeScale(0.5f);     // as the finale leaves it; the end of the zoom back resets it
    EXPECT_GT(cam.fieldOfView, halfBack);  // the zoom back is what the camera keeps
    while (gm().ZoomCamBack) engine->frame(0.02);
    EXPECT_EQ(cam.fieldOfView, maxZoom);
    EXPECT_EQ(other.fieldOfView, 70.0f);
    EXPECT_EQ(engine->time().timeScale(), 1.0f);
    EXPECT_TRUE(gm().ZoomCam);  // the zoom-in goes on from where t stood
    EXPECT_GT(game::GameManager::t, 0.0f);
    game::GameManager::t = 0;
    game::GameManager::t1 = 0;
}

}  // namespace
