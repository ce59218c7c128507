/*
 * Steps a fresh engine through three 0.02 s frames and expects it to have counted three.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"

TEST(Engine, RunsEmptyFrames) {
    auto e = test::makeEngine();
    e->runFrames(3, 0.02);
    EXPECT_EQ(e->time().frameCount(), 3);
}
