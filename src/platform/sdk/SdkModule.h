#pragma once
// The SDK layers join the program through this header.

namespace eng {
class Engine;
/// Adds the social and analytics SDK layers as subsystems (engine.subsystem<SocialSdk>(),
/// engine.subsystem<AnalyticsSdk>()), sharing one event log, `sdk-events.jsonl` in the data
/// folder (in memory when there is no data folder).
void installSdks(Engine& engine);
}  // namespace eng
