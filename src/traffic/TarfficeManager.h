#pragma once
// The traffic spawner: picks the eight lanes of the stored environment and round, then spawns
// copies of the car templates on them on two schedules until the race end clears them.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class TarfficeManager : public eng::Component {
public:
    /// The race scene's spawner; set at creation.
    static eng::Ref<TarfficeManager> _instace;
    /// Car templates; every spawn draws one at random.
    std::vector<eng::Ref<eng::GameObject>> CarTemplates;
    /// Road 0 and road 1: four lane containers each (0 and 1 right side, 2 and 3 left side).
    std::vector<eng::Ref<eng::Transform>> _path0;
    std::vector<eng::Ref<eng::Transform>> _path1;
    /// Round containers of environments 0 to 4, by round.
    std::vector<eng::Ref<eng::Transform>> Environments0;
    std::vector<eng::Ref<eng::Transform>> Environments1;
    std::vector<eng::Ref<eng::Transform>> Environments2;
    std::vector<eng::Ref<eng::Transform>> Environments3;
    std::vector<eng::Ref<eng::Transform>> Environments4;
    /// Stored environment and round, read at creation.
    int32_t EnvironmentNumber = 0;
    int32_t roundnumber = 0;

    void onCreate() override;

    /// Takes the lanes of the current environment and round, then starts the traffic.
    void SetPath();
    /// Starts the two scheduled spawns.
    void GenerateTraffic();
    /// Stops the spawns and destroys every active car.
    void DestroyAll();

    static void reflect(eng::TypeBuilder<TarfficeManager>& t);

private:
    /// One right-side car on each road, both on the same randomly drawn lane.
    void GenerateCar();
    /// One left-side car on each road.
    void GenerateCar1();
    /// Copies a random template onto the first point of `spawn` and sets up its driver.
    void spawn(eng::Transform& spawn, eng::Transform& target, eng::Transform& target1, int lane, bool leftSide,
               bool lookAhead);
};

}  // namespace game
