#pragma once
// What the SDK layers share: the engine, the one event log, their settings, the work they finish
// a frame later, and the bookkeeping of an initialisation that may be asked for once.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Subsystem.h"
#include "platform/sdk/SdkQueue.h"
#include "platform/sdk/SdkSettings.h"

namespace eng {

class Engine;
class SdkEventLog;

class SdkLayer : public Subsystem {
public:
    /// True once initialisation has ended successfully.
    bool isInitialized() const { return initialized_; }
    /// Whether initialisation was asked for (it may not have ended yet).
    bool initStarted() const { return initStarted_; }

    SdkEventLog& events() { return *events_; }

    void onInput(Engine& engine) override;
    void checkSceneSettings(const nlohmann::json& settings, std::vector<SettingProblem>& out) const override;
    void onSceneLoaded(Engine& engine, const nlohmann::json& settings) override;

protected:
    /// `name` opens this layer's log lines ("Social SDK"); `sdk` names it in the event log ("social").
    SdkLayer(Engine& engine, std::shared_ptr<SdkEventLog> events, std::string name, std::string sdk);

    /// Marks initialisation as asked for; false, with a log line naming `call`, when it already was.
    bool startInit(const char* call);
    /// Records one event of this layer at the current frame.
    void record(const std::string& event, nlohmann::json fields);

    Engine& engine_;
    SdkSettings settings_;
    SdkQueue queue_;
    bool initialized_ = false;

private:
    std::shared_ptr<SdkEventLog> events_;
    std::string name_;
    std::string sdk_;
    bool initStarted_ = false;
};

}  // namespace eng
