#include "race/GameManager.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

namespace game {

eng::Ref<GameManager> GameManager::_instance;
float GameManager::t = 0;
float GameManager::t1 = 0;

namespace {

// Integers in the store are 32-bit and a level number may grow without bound: wrap as two's
// complement instead of overflowing.
int32_t plusOne(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }

std::vector<eng::Ref<eng::GameObject>>* obstacleSets(GameManager& g, int32_t environment) {
    switch (environment) {
        case 0: return &g._obCollider0;
        case 1: return &g._obCollider1;
        case 2: return &g._obCollider2;
        case 3: return &g._obCollider3;
        case 4: return &g._obCollider4;
        default: return nullptr;
    }
}

}  // namespace

void GameManager::onCreate() {
    _instance = this;
    auto& store = engine().subsystem<eng::SettingsStore>();
    PlayerLevel = store.getInt("PlayerLevel", 0);
    Txt_Level->text = "Level " + std::to_string(PlayerLevel);
    EnvironmentNumber = store.getInt("Environnumber", 0);
    roundnumber = store.getInt("Roundnumber", 0);
    Txt_PerviousLevel->text = std::to_string(PlayerLevel);
    Txt_NextLevel->text = std::to_string(plusOne(PlayerLevel));
    engine().time().setTimeScale(1.0f);
    engine().log().info("envir\t" + std::to_string(EnvironmentNumber) + "\t" + std::to_string(roundnumber));
    if (auto* sets = obstacleSets(*this, EnvironmentNumber)) {
        for (size_t i = 0; i < sets->size(); ++i) (*sets)[i]->setActive(static_cast<int32_t>(i) == roundnumber);
    }
}

void GameManager::LevelCompleted() {
    auto& store = engine().subsystem<eng::SettingsStore>();
    PlayerLevel = plusOne(PlayerLevel);
    // One group: a crash between the writes must never leave a level advanced without its round.
    store.atomically([&] {
        store.setInt("PlayerLevel", PlayerLevel);
        int32_t r = plusOne(roundnumber);
        if (r <= 3) {
            store.setInt("Roundnumber", r);
        } else {
            store.setInt("Roundnumber", 0);
            int32_t e = plusOne(EnvironmentNumber);
            if (e >= 5) e = 0;
            store.setInt("Environnumber", e);
        }
    });
    engine().scenes().reload();
}

void GameManager::LevelFailed() { engine().scenes().reload(); }

void GameManager::SetPositionOfPlayer() {}
void GameManager::GameOver() {}
eng::Sequence GameManager::ActiveScreen() { co_return; }
void GameManager::HitSound() {}
void GameManager::WinSound() {}
void GameManager::LossSound() {}
void GameManager::PanelActiveDeActive(int) {}

void GameManager::reflect(eng::TypeBuilder<GameManager>& b) {
    b.field("_obCollider0", &GameManager::_obCollider0)
        .field("_obCollider1", &GameManager::_obCollider1)
        .field("_obCollider2", &GameManager::_obCollider2)
        .field("_obCollider3", &GameManager::_obCollider3)
        .field("_obCollider4", &GameManager::_obCollider4)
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
        .field("Txt_Level", &GameManager::Txt_Level)
        .field("Trafficemanager", &GameManager::Trafficemanager)
        .field("LastCar", &GameManager::LastCar)
        .field("LastPlayer", &GameManager::LastPlayer)
        .field("ConfettiEffect", &GameManager::ConfettiEffect)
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
