// Rect layout, canvas scaling, hit testing and the draw list the renderer reads.
#include <cmath>

#include "UiScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiRect.h"

using eng::CanvasRect;
using eng::Vec2;

TEST(UiLayout, RectsFollowAnchorsPivotPositionAndSize) {
    const CanvasRect parent{100, 200, 400, 800};
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        CanvasRect expected;
    };
    const Case cases[] = {
        {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 575, 100, 50}},
        {"top-left pivot at top-left anchor", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {110, 220, 100, 50}},
        {"bottom-right pivot, moved up-left", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {390, 930, 100, 50}},
        {"stretched fills the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, parent},
        {"stretched and inset by 20", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {120, 220, 360, 760}},
        {"bottom strip, 100 high", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}, {100, 900, 400, 100}},
    };
    for (const auto& c : cases) {
        eng::UiRect r;
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.position;
        r.size = c.size;
        EXPECT_EQ(r.layout(parent), c.expected) << c.what;
    }
}

TEST(UiLayout, CanvasScalesTheReferenceToTheScreen) {
    uitest::UiScene s;
    auto& canvas = s.get<eng::Canvas>("Canvas");
    struct Case {
        Vec2 screen;
        float scale;
        Vec2 size;
    };
    const Case cases[] = {
        {{720, 1280}, 1, {720, 1280}},
        {{1080, 1920}, 1.5f, {720, 1280}},
        {{360, 640}, 0.5f, {720, 1280}},
        {{1080, 2400}, 1.5f, {720, 1600}},  // a taller phone: more canvas below and above
        {{1280, 720}, 0.5625f, {2275.5555f, 1280}},
    };
    for (const auto& c : cases) {
        s.ui->setScreenSize(c.screen);
        EXPECT_FLOAT_EQ(canvas.scale(), c.scale) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(canvas.size().x, c.size.x, 1e-2);
        EXPECT_NEAR(canvas.size().y, c.size.y, 1e-2);
    }
    // On a 1080 x 1920 screen the button centre (360, 320 canvas) is at (540, 480) on the screen.
    s.ui->setScreenSize({1080, 1920});
    EXPECT_EQ(s.ui->screenCenter(s.object("Ok")), Vec2(540, 480));
    EXPECT_EQ(s.ui->raycast({540, 480}), &s.object("Ok"));
}

TEST(UiLayout, PointerHitsTheTopmostTarget) {
    uitest::UiScene s;
    struct Case {
        Vec2 at;
        const char* expected;  // nullptr: nothing
    };
    const Case cases[] = {
        {{300, 320}, "Ok"},     // the label over it lets the pointer through
        {{440, 320}, "Cover"},  // a later sibling lies on top of the button
        {{510, 320}, "Cover"},     {{100, 100}, "Panel"},  {{360, 660}, nullptr},  // between the panel and the field
        {{360, 740}, "NameField"}, {{180, 1080}, "Stick"},  // the ring is no target; the joystick zone is
        {{0, 880}, "Stick"},                                // edges belong to the element
        {{721, 900}, nullptr},
    };
    for (const auto& c : cases) {
        eng::GameObject* hit = s.ui->raycast(c.at);
        EXPECT_EQ(hit ? hit->name() : std::string("nothing"), c.expected ? c.expected : "nothing")
            << c.at.x << "," << c.at.y;
    }
    s.object("Cover").setActive(false);
    EXPECT_EQ(s.ui->raycast({440, 320}), &s.object("Ok"));
    s.object("Panel").setActive(false);
    EXPECT_EQ(s.ui->raycast({300, 320}), nullptr);
}

TEST(UiLayout, FillAmountStaysWithinZeroAndOne) {
    uitest::UiScene s;
    auto& img = s.get<eng::Image>("Panel");
    const float cases[][2] = {{0.25f, 0.25f}, {1.5f, 1}, {-0.5f, 0}, {NAN, 0}, {INFINITY, 1}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        img.setFillAmount(c[0]);
        EXPECT_EQ(img.fillAmount(), c[1]) << c[0];
    }
}

TEST(UiLayout, DrawListIsInHierarchyOrderWithResolvedRectsAndTints) {
    uitest::UiScene s;
    s.get<eng::Image>("Panel").setFillAmount(0.5f);
    auto frame = eng::buildUiFrame(*s.engine);
    EXPECT_EQ(frame.canvasSize, Vec2(720, 1280));
    EXPECT_EQ(frame.scale, 1);
    std::vector<std::string> order;
    for (const auto& item : frame.items) order.push_back(item.source->gameObject().name());
    EXPECT_EQ(order, (std::vector<std::string>{"Panel", "Ok", "OkLabel", "Cover", "NameField", "FieldText", "FieldHint",
                                               "StickRing", "StickKnob", "FloatRing", "FloatKnob"}));
    const auto& panel = frame.items[0];
    EXPECT_EQ(panel.kind, eng::UiDrawKind::Image);
    EXPECT_EQ(panel.rect, (CanvasRect{0, 0, 720, 640}));
    EXPECT_EQ(panel.fill, 0.5f);
    const auto& label = frame.items[2];
    EXPECT_EQ(label.kind, eng::UiDrawKind::Text);
    EXPECT_EQ(label.text, "OK");
    EXPECT_EQ(label.fontSize, 40);
    EXPECT_EQ(label.rect, (CanvasRect{260, 270, 200, 100}));
    EXPECT_EQ(frame.items[5].alignment, eng::TextAlign::Left);

    // A held button is drawn with its pressed tint; an inactive subtree is not drawn.
    s.input->injectPointerDown({300, 320});
    s.object("Cover").setActive(false);
    s.frame();
    frame = eng::buildUiFrame(*s.engine);
    EXPECT_EQ(frame.items[1].color, (eng::Color{0.2f * 0.78f, 0.8f * 0.78f, 0.2f * 0.78f, 1}));
    EXPECT_EQ(frame.items[3].source->gameObject().name(), "NameField");
}

TEST(UiCanvases, TheListFollowsCanvasesMadeAndRemovedBetweenLooks) {
    // Looked up once, then again after each change: canvases made later (placed by their sort
    // order), a canvas removed with its object, one made and removed within one frame, one removed
    // on its own.
    uitest::UiScene s;
    auto names = [&] {
        std::vector<std::string> out;
        for (const eng::Canvas* c : s.ui->canvases()) out.push_back(c->gameObject().name());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Canvas"}));
    eng::GameObject& back = s.engine->createObject("Back");
    back.addComponent<eng::Canvas>().sortOrder = -1;
    eng::GameObject& front = s.engine->createObject("Front");
    front.addComponent<eng::Canvas>().sortOrder = 1;
    EXPECT_EQ(names(), (std::vector<std::string>{"Back", "Canvas", "Front"}));
    s.engine->destroy(s.object("Canvas"));
    s.frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"Back", "Front"}));
    eng::GameObject& brief = s.engine->createObject("Brief");
    brief.addComponent<eng::Canvas>();
    s.engine->destroy(brief);
    s.engine->destroy(back.requireComponent<eng::Canvas>());
    s.frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"Front"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"Front"}));
}
