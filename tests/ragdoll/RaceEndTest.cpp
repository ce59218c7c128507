#include <gtest/gtest.h>

#include "ragdoll/RagdollWorld.h"

using test::RagdollWorld;

// The race ends from the ragdoll side only when the player's runner gets up after the race is
// decided. The race end's first visible step hides the joystick.
TEST(RagdollHelper, BackToNormalEndsTheDecidedRaceOnlyForThePlayersRunner) {
    struct Case {
        bool isPlayer, isGameOver, ends;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.isPlayer << " decided " << c.isGameOver);
        RagdollWorld w;
        auto& gm = w.addRaceController();
        eng::GameObject& joystick = w.engine().createObject("Joystick");
        gm._JoyStick = &joystick;
        gm.isGameOver = c.isGameOver;
        eng::GameObject& runner = w.addRunner({0, 0, 0});
        w.run(0.04);
        auto& h = RagdollWorld::helper(runner);
        h.isPlayer = c.isPlayer;
        h.ragdolled(true);
        w.run(0.2);
        w.engine().dispatch(h, "BackToNormal", [&] { h.BackToNormal(); });
        EXPECT_EQ(h.state, game::RagdollState::blendToAnim);
        EXPECT_EQ(joystick.activeSelf(), !c.ends);
    }
}
