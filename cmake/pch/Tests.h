// Precompiled for the test executables: the engine's set and GoogleTest.
#pragma once
#include "Engine.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
