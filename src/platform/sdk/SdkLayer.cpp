/*
 * Gives the SDK layers their shared run of control: a layer guards its start with startInit,
 * queues the outcome, and onInput runs it on a later frame, where record stamps it with the
 * queue's frame number. Scene settings are checked by checkSceneSettings and taken in by
 * onSceneLoaded.
 */
#include "platform/sdk/SdkLayer.h"

#include "platform/core/Engine.h"
#include "platform/reflect/FieldTraits.h"
#include "platform/sdk/SdkEventLog.h"

namespace eng {

SdkLayer::SdkLayer(Engine& engine, std::shared_ptr<SdkEventLog> events, std::string name, std::string sdk)
    : engine_(engine), events_(std::move(events)), name_(std::move(name)), sdk_(std::move(sdk)) {}

bool SdkLayer::startInit(const char* call) {
    if (initStarted_) {
        engine_.log().warning(name_ + ": " + call + " called again; ignored");
        return false;
    }
    // Not cleared when initialisation fails, so a failed one cannot be tried again.
    initStarted_ = true;
    return true;
}

void SdkLayer::record(const std::string& event, nlohmann::json fields) {
    events_->record(sdk_, event, queue_.frame(), std::move(fields));
}

void SdkLayer::onInput(Engine& engine) { queue_.runDue(engine.log(), name_); }

void SdkLayer::checkSceneSettings(const nlohmann::json& settings, std::vector<SettingProblem>& out) const {
    if (!settings.is_object()) return;
    auto it = settings.find("sdk");
    if (it == settings.end()) return;
    if (!it->is_object()) {
        out.push_back({"sdk", "wrong type: expected an object of texts, got " + jsonKind(*it)});
        return;
    }
    // Reports every entry that is not text, not just the first.
    for (const auto& [k, v] : it->items())
        if (!v.is_string()) out.push_back({"sdk." + k, "wrong type: expected a string, got " + jsonKind(v)});
}

void SdkLayer::onSceneLoaded(Engine&, const nlohmann::json& settings) { settings_.takeSceneSettings(settings); }

}  // namespace eng
