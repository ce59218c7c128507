/*
 * Fills two roads with cars from timed spawns. Creation publishes the instance and reads the
 * stored place, SetPath then resolves that place to lane containers and starts the timers, and
 * each timer call hands lanes to spawn, which configures a copied car before enabling its driver.
 * DestroyAll ends the cycle. SetPath has to come after creation, because it relies on the
 * environment and round read there.
 */
#include "traffic/TarfficeManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Numbered.h"
#include "platform/store/SettingsStore.h"
#include "traffic/StoredProgress.h"
#include "traffic/Waypoints.h"

namespace game {

eng::Ref<TarfficeManager> TarfficeManager::_instace;

void TarfficeManager::reflect(eng::TypeBuilder<TarfficeManager>& t) {
    t.field("CarTemplates", &TarfficeManager::CarTemplates)
        .field("_path0", &TarfficeManager::_path0)
        .field("_path1", &TarfficeManager::_path1)
        .field("Environments0", &TarfficeManager::Environments0)
        .field("Environments1", &TarfficeManager::Environments1)
        .field("Environments2", &TarfficeManager::Environments2)
        .field("Environments3", &TarfficeManager::Environments3)
        .field("Environments4", &TarfficeManager::Environments4)
        .field("EnvironmentNumber", &TarfficeManager::EnvironmentNumber)
        .field("roundnumber", &TarfficeManager::roundnumber)
        .method("SetPath", &TarfficeManager::SetPath)
        .method("GenerateTraffic", &TarfficeManager::GenerateTraffic)
        .method("GenerateCar", &TarfficeManager::GenerateCar)
        .method("GenerateCar1", &TarfficeManager::GenerateCar1)
        .method("DestroyAll", &TarfficeManager::DestroyAll);
}

void TarfficeManager::onCreate() {
    _instace = this;
    // The same range-checked place as the race controller's (which says what was mended).
    const StoredProgress stored = StoredProgress::read(engine().subsystem<eng::SettingsStore>());
    EnvironmentNumber = stored.environment;
    roundnumber = stored.round;
}

void TarfficeManager::SetPath() {
    const auto* rounds =
        eng::numbered(EnvironmentNumber, Environments0, Environments1, Environments2, Environments3, Environments4);
    if (rounds) {
        eng::Transform& container = *eng::at(*rounds, roundnumber);
        for (int i = 0; i < container.childCount(); ++i) {
            eng::Ref<eng::Transform> lane(&container.child(i));
            // The container's first four children are road 0 and the following ones road 1. With
            // four entries in _path1, child 4 goes to index 0 and child 7 to index 3.
            if (i < 4) eng::at(_path0, i) = lane;
            else eng::at(_path1, i - static_cast<int>(_path1.size())) = lane;
        }
    }
    // Also reached when no round list was found; the spawns then use whatever lanes _path0 and
    // _path1 already hold.
    GenerateTraffic();
}

void TarfficeManager::GenerateTraffic() {
    // Both timers first fire after 1 s, then every 5 s and every 2.5 s, so the left side gets
    // twice as many spawn calls. DestroyAll cancels them by these same strings.
    invokeRepeating("GenerateCar", 1.0, 5.0);
    invokeRepeating("GenerateCar1", 1.0, 2.5);
}

void TarfficeManager::spawn(eng::Transform& lane, eng::Transform& target, eng::Transform& target1, int laneNumber,
                            bool leftSide, bool lookAhead) {
    const int r = engine().random().range(0, static_cast<int>(CarTemplates.size()));
    const eng::GameObject& original = *eng::at(CarTemplates, r);
    // The car takes the position and rotation of the lane's first child, so a lane container needs
    // at least one point.
    const eng::Transform& first = lane.child(0);
    eng::GameObject& car = engine().instantiate(original, first.position(), first.rotation());
    Waypoints& driver = car.requireComponent<Waypoints>();
    // Both targets must be set before the driver is enabled, since it removes its car when either
    // is missing.
    driver._target = &target;
    driver._target1 = &target1;
    driver.LaneNumber = laneNumber;
    if (leftSide) driver.IsLeftSide = true;
    if (lookAhead) driver.isLaneChanged = true;
    // Configured while disabled; enabling builds its point lists.
    driver.setEnabled(true);
}

void TarfficeManager::GenerateCar() {
    // k is 0 or 1, which makes 1 - k the other right-side lane. The lane number passed is 0 for
    // either k, because it selects the driver's first list, and that list is built from lane k.
    // Only the road 0 car looks ahead.
    const int k = engine().random().range(0, 2);
    spawn(*eng::at(_path0, k), *eng::at(_path0, k), *eng::at(_path0, 1 - k), 0, false, true);
    spawn(*eng::at(_path1, k), *eng::at(_path1, k), *eng::at(_path1, 1 - k), 0, false, false);
}

void TarfficeManager::GenerateCar1() {
    spawn(*eng::at(_path0, 1), *eng::at(_path0, 2), *eng::at(_path0, 3), 2, true, true);
    // Lane number 3 selects the driver's second list, built from lane 3, which is also where this
    // car is placed.
    spawn(*eng::at(_path1, 3), *eng::at(_path1, 2), *eng::at(_path1, 3), 3, true, false);
}

void TarfficeManager::DestroyAll() {
    // The timers are stopped before the sweep, so no later call adds cars to the cleared road.
    cancelInvoke("GenerateCar");
    cancelInvoke("GenerateCar1");
    for (eng::GameObject* car : engine().findGameObjectsWithTag("Car")) engine().destroy(*car);
}

}  // namespace game
