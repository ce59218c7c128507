#pragma once
// The race controller: the one component of the race scene that knows which level is played. At
// creation it reads the stored progress, shows the level labels and switches on the round's
// obstacle set; the result panels' buttons advance the progress or replay the level.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/time/Sequence.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "race/RaceView.h"
#include "ragdoll/RaceHooks.h"

namespace eng {
class Camera;
class AudioSource;
class AudioClip;
}  // namespace eng

namespace game {

class Player;
class AIPlayer;
class RagdollHelper;
class TarfficeManager;

class GameManager : public eng::Component, public RaceHooks, public RaceView {
public:
    /// The controller of the loaded race scene; set at its creation.
    static eng::Ref<GameManager> _instance;

    /// Obstacle sets: list E belongs to environment E, element R is round R's set.
    std::vector<eng::Ref<eng::GameObject>> _obCollider0;
    std::vector<eng::Ref<eng::GameObject>> _obCollider1;
    std::vector<eng::Ref<eng::GameObject>> _obCollider2;
    std::vector<eng::Ref<eng::GameObject>> _obCollider3;
    std::vector<eng::Ref<eng::GameObject>> _obCollider4;

    /// The camera whose field of view the hit zoom drives (its HitZoom component applies it).
    eng::Ref<eng::Camera> _mainCam;
    /// Zoom-in running (raised when the player's runner is struck).
    bool ZoomCam = false;
    /// Zoom back running.
    bool ZoomCamBack = false;
    /// Resting field of view, degrees.
    float MaxZoom = 0;
    /// Narrowest field of view of the zoom, degrees.
    float MinZoom = 0;
    /// Zoom-in timer, game seconds; shared by every race of the run.
    static float t;
    /// Zoom-back timer, game seconds; shared by every race of the run.
    static float t1;

    /// Finish-line position, world space.
    eng::Vec3 LastPoint{0.0f};
    /// The runners' tracked transforms; element 0 is the player's.
    std::vector<eng::Ref<eng::Transform>> _players;
    /// Distance from the player's start to the finish line.
    float Distance = 0;
    /// 1 / Distance: turns a distance from the start into a progress fraction.
    float Val = 0;
    /// Where the player's tracked transform stood after placement.
    eng::Vec3 startpoint{0.0f};

    /// In-race panel, win panel, try-again panel.
    std::vector<eng::Ref<eng::GameObject>> _Panels;

    /// Progress bars of runners 0 to 3.
    eng::Ref<eng::Image> Progress0;
    eng::Ref<eng::Image> Progress1;
    eng::Ref<eng::Image> Progress2;
    eng::Ref<eng::Image> Progress3;
    /// The race is decided.
    bool isGameOver = false;

    /// One scenery root per environment.
    std::vector<eng::Ref<eng::GameObject>> Levels;

    /// Level number read at creation.
    int32_t PlayerLevel = 0;

private:
    int32_t EnvironmentNumber = 0;
    int32_t roundnumber = 0;
    // The stored environment was out of range: a completed level writes the one played.
    bool environmentMended_ = false;

public:
    /// Row backgrounds, names and distances of the win panel, first place first.
    std::vector<eng::Ref<eng::Image>> BGImage;
    std::vector<eng::Ref<eng::Text>> Txt_Names;
    std::vector<eng::Ref<eng::Text>> Txt_Dist;
    /// The same rows of the try-again panel.
    std::vector<eng::Ref<eng::Image>> BGImage_tryAgain;
    std::vector<eng::Ref<eng::Text>> Txt_Names_tryAgain;
    std::vector<eng::Ref<eng::Text>> Txt_Dist_tryAgain;

    /// Tracked objects of the runners that reached the end, in arrival order.
    std::vector<eng::Ref<eng::GameObject>> _LastList;

    /// Shows the current level number.
    eng::Ref<eng::Text> Txt_PerviousLevel;
    /// Shows the next level number.
    eng::Ref<eng::Text> Txt_NextLevel;

    /// The on-screen joystick, hidden at the race end.
    eng::Ref<eng::GameObject> _JoyStick;
    /// Source and clip of the hit sound.
    eng::Ref<eng::AudioSource> Aud_Src;
    eng::Asset<eng::AudioClip> Aud_HitSound;

    /// Shows "Level " and the level number.
    eng::Ref<eng::Text> Txt_Level;

    /// The object carrying the traffic spawner.
    eng::Ref<eng::GameObject> Trafficemanager;
    /// The finale's car and runner (inactive as loaded).
    eng::Ref<eng::GameObject> LastCar;
    eng::Ref<eng::GameObject> LastPlayer;
    /// Confetti effects (inactive as loaded).
    std::vector<eng::Ref<eng::GameObject>> ConfettiEffect;
    /// Music source and the win and loss music.
    eng::Ref<eng::AudioSource> Bgm_src;
    eng::Asset<eng::AudioClip> Aud_Cheering;
    eng::Asset<eng::AudioClip> Aud_booing;

    /// Start-position sets: list E belongs to environment E, element R is round R's set.
    std::vector<eng::Ref<eng::Transform>> _PlayerPositions0;
    std::vector<eng::Ref<eng::Transform>> _PlayerPositions1;
    std::vector<eng::Ref<eng::Transform>> _PlayerPositions2;
    std::vector<eng::Ref<eng::Transform>> _PlayerPositions3;
    std::vector<eng::Ref<eng::Transform>> _PlayerPositions4;
    /// The finish-line object.
    eng::Ref<eng::Transform> lastPointFinishLine;

private:
    bool isdone = false;

public:
    /// Distances of the runners not in _LastList, filled by the race end.
    std::vector<float> OP;

    /// Environment read at creation.
    int32_t environmentNumber() const { return EnvironmentNumber; }
    /// Round read at creation.
    int32_t roundNumber() const { return roundnumber; }

    /// Creation step: publish the instance, read the stored progress, show it, reset the time
    /// scale, log the level line and switch on the round's obstacle set.
    void onCreate() override;
    /// Before the first frame: the race set-up.
    void onStart() override;
    /// Each frame: the race watch (distances, bars, arrivals, the player's finish).
    void onFrameTick() override;
    /// Each physics step: the hit zoom of the camera's field of view, which the camera applies.
    void onPhysicsTick() override;

    /// Stores the next level (one atomic group) and reloads the race scene.
    void LevelCompleted();
    /// Reloads the race scene; the store is untouched.
    void LevelFailed();

    /// Places the runners and the finish line.
    void SetPositionOfPlayer();
    /// The race end.
    void GameOver();
    /// Shows the win panel after a pause (started by whoever owns it).
    eng::Sequence ActiveScreen();
    /// Plays the hit sound unless it is already playing.
    void HitSound();
    /// Win music.
    void WinSound();
    /// Loss music.
    void LossSound();
    /// Makes panel u the only active one.
    void PanelActiveDeActive(int u);

    static void reflect(eng::TypeBuilder<GameManager>& b);

    // The race as the ragdoll side, the runners and the camera see it.
    bool isRaceOver() const override { return isGameOver; }
    std::optional<float> hitZoomFieldOfView(const eng::Camera& camera) const override;
    void endRace() override { GameOver(); }
    void playHitSound() override { HitSound(); }
    void startHitZoom() override { ZoomCam = true; }
    eng::Sequence winScreen() override { return ActiveScreen(); }
    int32_t raceLevel() const override { return PlayerLevel; }

private:
    // The field of view the zoom last computed; the camera's HitZoom writes it into the camera.
    std::optional<float> zoomFieldOfView_;
    /// The root of runner k: the parent of its tracked transform.
    eng::GameObject& runnerRoot(int k) const;
    /// The player's and the other runners' controllers on their roots, looked up again only when
    /// the root or the component changed (the race monitor reads them every frame).
    Player& playerControl();
    AIPlayer& aiControl(int k);
    eng::Ref<Player> player_;
    std::array<eng::Ref<AIPlayer>, 4> ai_;
};

}  // namespace game
