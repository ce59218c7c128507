#include "camera/TrafficWarning.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraPicture.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "race/RaceView.h"
#include "traffic/SimpleCar.h"
#include "traffic/Waypoints.h"

namespace game {

void TrafficWarning::reflect(eng::TypeBuilder<TrafficWarning>& t) {
    t.field("leftMarkers", &TrafficWarning::leftMarkers)
        .field("rightMarkers", &TrafficWarning::rightMarkers)
        .field("warnTime", &TrafficWarning::warnTime)
        .field("farScale", &TrafficWarning::farScale)
        .field("farOpacity", &TrafficWarning::farOpacity)
        .field("topY", &TrafficWarning::topY)
        .field("bottomY", &TrafficWarning::bottomY)
        .field("Player", &TrafficWarning::Player)
        .field("behindRoom", &TrafficWarning::behindRoom);
}

namespace {

// The car's way ahead is looked at in steps of this many seconds (a car is never so short and
// fast that it could cross the picture between two looks), and the step in which it comes into
// the picture is halved this many times.
constexpr float kLookStep = 0.1f;
constexpr int kHalvings = 3;

// A car's way along its points: where it is after driving on, step by step.
class Route {
public:
    Route(eng::Vec3 at, const std::vector<eng::Ref<eng::GameObject>>& points, int32_t current)
        : at_(at), points_(points), next_(current < 0 ? points.size() : static_cast<size_t>(current)) {}
    /// Drives `distance` further; false once the car has passed its last point (it is gone then).
    bool drive(float distance) {
        while (next_ < points_.size()) {
            const eng::GameObject* p = points_[next_].tryGet();
            if (!p) return false;
            const eng::Vec3 to = p->transform().position();
            const float left = eng::math::distance(at_, to);
            if (distance < left) {
                at_ += (to - at_) * (distance / left);
                return true;
            }
            distance -= left;
            at_ = to;
            ++next_;
        }
        return false;
    }
    eng::Vec3 at() const { return at_; }

private:
    eng::Vec3 at_;
    const std::vector<eng::Ref<eng::GameObject>>& points_;
    size_t next_;
};

}  // namespace

std::vector<TrafficWarning::Marker> TrafficWarning::markersOf(const std::vector<eng::Ref<eng::UiRect>>& list) {
    std::vector<Marker> markers;
    for (const auto& ref : list) {
        eng::UiRect* rect = ref.tryGet();
        if (!rect) continue;
        Marker m{rect, rect->size, {}};
        for (eng::Image* image : rect->gameObject().getComponentsInChildren<eng::Image>(true))
            m.images.emplace_back(image, image->color.a);
        rect->gameObject().setActive(false);
        markers.push_back(std::move(m));
    }
    return markers;
}

void TrafficWarning::onStart() {
    left_ = markersOf(leftMarkers);
    right_ = markersOf(rightMarkers);
}

void TrafficWarning::onLateTick() {
    coming_.clear();
    shown_.clear();
    const RaceView* race = engine().findProvided<RaceView>();
    if (!race || !race->isRaceOver()) findComing();
    // The soonest first; a car that comes in at the same moment as another, by its height.
    std::stable_sort(coming_.begin(), coming_.end(), [](const Coming& a, const Coming& b) {
        return a.shown.entersIn != b.shown.entersIn ? a.shown.entersIn < b.shown.entersIn : a.canvasY < b.canvasY;
    });
    place(left_, -1);
    place(right_, 1);
    std::stable_sort(shown_.begin(), shown_.end(),
                     [](const Shown& a, const Shown& b) { return a.entersIn < b.entersIn; });
}

void TrafficWarning::findComing() {
    const eng::Camera* camera = eng::Camera::main(engine());
    const Marker* any = !left_.empty() ? &left_.front() : !right_.empty() ? &right_.front() : nullptr;
    const eng::Canvas* canvas = any ? any->rect->canvas() : nullptr;
    if (!camera || !canvas || warnTime <= 0) return;
    const CameraPicture picture(*camera);
    const float scale = canvas->scale();
    const int looks = static_cast<int>(std::ceil(warnTime / kLookStep - 1e-4f));
    const eng::Transform* player = Player.tryGet();
    const float nearestZ = player ? player->position().z - behindRoom : -1e30f;
    for (eng::GameObject* car : engine().findGameObjectsWithTag("Car")) {
        // A car's parts carry its tag too; the car is the topmost tagged object.
        const eng::Transform* parent = car->transform().parent();
        if (parent && parent->gameObject().compareTag("Car")) continue;
        const std::vector<eng::Ref<eng::GameObject>>* points = nullptr;
        int32_t current = 0;
        float speed = 0;
        if (auto* lane = car->getComponent<Waypoints>(); lane && lane->enabled()) {
            if (lane->isCarStop) continue;
            points = &lane->followedList();
            current = lane->current;
            speed = lane->speed;
        } else if (const auto* simple = car->getComponent<SimpleCar>(); simple && simple->enabled()) {
            points = &simple->waypoints;
            current = simple->current;
            speed = simple->speed;
        }
        if (!points || speed <= 0) continue;
        const eng::Vec3 from = car->transform().position();
        const eng::Vec3 extents = footprints_.extentsOf(*car);
        if (picture.shows({from, extents})) continue;  // in sight already
        // Nowhere it can reach in the time shows: nothing to follow.
        if (!picture.shows({from, extents + eng::Vec3(speed * warnTime)})) continue;
        Route route(from, *points, current);
        for (int k = 1; k <= looks; ++k) {
            const eng::Vec3 before = route.at();
            if (!route.drive(speed * kLookStep)) break;
            if (!picture.shows({route.at(), extents})) {
                // Now and then: once the rest of the time cannot bring it in, it is let go (a
                // car driving away).
                const float rest = speed * (warnTime - static_cast<float>(k) * kLookStep);
                if (k % 4 == 0 && !picture.shows({route.at(), extents + eng::Vec3(rest)})) break;
                continue;
            }
            // It comes in during this step: where, to a fraction of it.
            float in = 1, out = 0;
            for (int h = 0; h < kHalvings; ++h) {
                const float mid = (in + out) / 2;
                (picture.shows({before + (route.at() - before) * mid, extents}) ? in : out) = mid;
            }
            const eng::Vec3 at = before + (route.at() - before) * in;
            const float entersIn = (static_cast<float>(k - 1) + in) * kLookStep;
            const auto screen = picture.screenPoint(at);
            if (!screen) break;
            const int side = screen->x < picture.width() * 0.5f ? -1 : 1;
            const float canvasY = (picture.height() - screen->y) / scale;
            const auto edge = picture.edgeX(at.y, at.z, side);
            if (edge && entersIn <= warnTime && at.z >= nearestZ && canvasY >= topY && canvasY <= bottomY)
                coming_.push_back({{side, at.z, *edge, entersIn}, canvasY});
            break;
        }
    }
    footprints_.forgetUnasked();
}

void TrafficWarning::place(std::vector<Marker>& markers, int side) {
    size_t used = 0;
    std::vector<float> taken;  // canvas heights of this side's markers
    for (const Coming& c : coming_) {
        if (c.shown.side != side || used >= markers.size()) continue;
        Marker& m = markers[used];
        // One marker stands for a lane: a later car beside a shown marker waits for it to go.
        if (std::any_of(taken.begin(), taken.end(), [&](float y) { return std::abs(y - c.canvasY) < m.size.y; }))
            continue;
        taken.push_back(c.canvasY);
        const float near = std::clamp(1 - c.shown.entersIn / warnTime, 0.0f, 1.0f);
        const float grow = farScale + (1 - farScale) * near;
        const float strength = farOpacity + (1 - farOpacity) * near;
        m.rect->anchoredPosition.y = c.canvasY;
        m.rect->size = m.size * grow;
        for (auto& [image, alpha] : m.images) image->color.a = alpha * strength;
        if (!m.rect->gameObject().activeSelf()) m.rect->gameObject().setActive(true);
        shown_.push_back(c.shown);
        ++used;
    }
    for (size_t k = used; k < markers.size(); ++k)
        if (markers[k].rect->gameObject().activeSelf()) markers[k].rect->gameObject().setActive(false);
}

}  // namespace game
