#include <gtest/gtest.h>

#include "core/CoreProbe.h"
#include "platform/scene/SceneManager.h"

using coretest::probe;
using coretest::take;
using Lines = std::vector<std::string>;

TEST(Lifecycle, LoadEnableStartActivateAndDeactivateInTheDocumentedOrder) {
    auto e = coretest::probeEngine();
    ASSERT_TRUE(e->scenes().loadNow("core_lifecycle.json"));
    // Every creation step (file order) before any enable; enabling an already created component
    // inside a creation step runs its enable at once; the inactive object gets nothing.
    EXPECT_EQ(take(), (Lines{"b:create", "a:create", "b:enable", "c:create", "p:create", "q:create", "e:create",
                             "a:enable", "p:enable", "q:enable", "e:enable"}));

    // Start in creation order; c, enabled by e's start, starts in the same phase.
    e->frame(0.02);
    EXPECT_EQ(take(), (Lines{"b:start", "a:start", "p:start", "q:start", "e:start", "c:enable", "c:start"}));

    // An object inactive at load is created when first activated, inside that call.
    auto* sleeper = e->find("Sleeper");
    EXPECT_EQ(sleeper, nullptr);  // find skips inactive objects
    auto& d = probe(*e, "d");
    d.gameObject().setActive(true);
    EXPECT_EQ(take(), (Lines{"d:create", "d:enable"}));
    e->frame(0.02);
    EXPECT_EQ(take(), (Lines{"d:start"}));

    // Deactivating a parent disables the whole subtree at once; reactivating enables it again,
    // with no second creation or start.
    auto& p = probe(*e, "p");
    p.gameObject().setActive(false);
    EXPECT_EQ(take(), (Lines{"p:disable", "q:disable"}));
    EXPECT_FALSE(probe(*e, "q").gameObject().activeInHierarchy());
    EXPECT_TRUE(probe(*e, "q").gameObject().activeSelf());
    EXPECT_FALSE(probe(*e, "q").isActiveAndEnabled());
    p.gameObject().setActive(true);
    e->frame(0.02);
    EXPECT_EQ(take(), (Lines{"p:enable", "q:enable"}));

    // A disabled component gets no ticks; disabling runs its disable inside the call.
    auto& q = probe(*e, "q");
    q.ticks = true;
    q.setEnabled(false);
    e->frame(0.02);
    EXPECT_EQ(take(), (Lines{"q:disable"}));
}

TEST(Lifecycle, ComponentsAddedAtRunTimeAreCreatedAndEnabledAtOnce) {
    auto e = coretest::probeEngine();
    auto& o = e->createObject("Runtime");
    auto& p = o.addComponent<coretest::Probe>();
    EXPECT_EQ(take(), (Lines{":create", ":enable"}));
    EXPECT_EQ(p.type()->name(), "Probe");
    auto& off = e->createObject("Off");
    off.setActive(false);
    off.addComponent<coretest::Probe>();
    EXPECT_TRUE(take().empty());
    e->frame(0.02);
    EXPECT_EQ(take(), (Lines{":start"}));
}
