// Precompiled for the benchmark executables: the engine's set and Google Benchmark.
#pragma once
#include "Engine.h"

#include <benchmark/benchmark.h>
