// Precompiled for the physics library: the engine's set and Bullet.
#pragma once
#include "Engine.h"

#include <btBulletDynamicsCommon.h>
