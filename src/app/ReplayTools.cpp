#include "app/ReplayTools.h"

#include "app/RaceSession.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "race/GameManager.h"

namespace app {

std::unique_ptr<InputScript> ReplayTools::loadScript(Options& options) {
    if (options.input.empty()) return nullptr;
    auto script = std::make_unique<InputScript>(InputScript::load(options.input, options.fixedDt));
    if (script->seed) options.seed = *script->seed;
    if (!script->scene.empty()) options.scene = script->scene;
    if (script->fixedDt) options.fixedDt = *script->fixedDt;
    return script;
}

ReplayTools::ReplayTools(eng::Engine& engine, const Options& options, std::unique_ptr<InputScript> script)
    : engine_(engine), options_(options) {
    if (script) player_ = std::make_unique<ScriptPlayer>(engine, std::move(*script));
    if (!options.record.empty()) {
        // A file beside it tried now, so that a folder that cannot be written fails the run before
        // it plays; the recording replaces the file only at the end, whole.
        if (eng::AtomicFile probe(options.record); !probe.ok()) {
            error_ = probe.error();
            return;
        }
        InputScript header;
        header.seed = options.seed;
        header.scene = engine.scenes().currentName().empty() ? options.scene : engine.scenes().currentName();
        header.fixedDt = options.fixedDt;
        recorder_ = std::make_unique<InputRecorder>(engine, std::move(header));
        // A window losing the focus would stop the clock for frames a replay does not know of.
        engine.subsystem<eng::Input>().setPauseOnFocusLoss(false);
    }
    if (!options.trace.empty()) {
        traceFile_ = std::make_unique<LineFile>(options.trace);
        if (!traceFile_->ok()) {
            error_ = traceFile_->error();
            return;
        }
        trace_ = std::make_unique<FlightTrace>(engine, *traceFile_);
    }
}

ReplayTools::~ReplayTools() = default;

void ReplayTools::beforeFrame(const RaceSession& session) {
    if (!player_) return;
    // Starting comes before the player's turn, so events at offset zero play in this same frame.
    if (!player_->started() && (!session.piloted() || game::GameManager::_instance.tryGet())) player_->start();
    player_->beforeFrame();
    // Taken once: the negative mark keeps later frames from moving the baseline.
    if (player_->finished() && reportsAtEnd_ < 0) {
        reportsAtEnd_ = static_cast<int>(session.reports().size());
        loadsAtEnd_ = engine_.scenes().loadCount();
    }
}

void ReplayTools::afterFrame(long frame, const RaceSession& session) {
    if (!trace_ || !error_.empty()) return;
    // Out at every frame, so that a run killed at any moment leaves whole lines up to there.
    trace_->write(frame, session.raceNumber());
    if (!traceFile_->ok()) error_ = traceFile_->error();
}

bool ReplayTools::done(const RaceSession& session) const {
    if (!player_ || session.piloted() || reportsAtEnd_ < 0) return false;
    const int printed = static_cast<int>(session.reports().size());
    // With 3 races asked for and 1 printed at the script's end, a second report or another scene
    // load ends the run.
    return printed >= options_.races || printed > reportsAtEnd_ || engine_.scenes().loadCount() != loadsAtEnd_;
}

bool ReplayTools::saveRecording() {
    if (!recorder_) return true;
    if (const std::string why = recorder_->save(options_.record); !why.empty()) {
        if (error_.empty()) error_ = why;
        return false;
    }
    return true;
}

bool ReplayTools::finish() {
    if (traceFile_ && !traceFile_->close() && error_.empty()) error_ = traceFile_->error();
    if (recorder_) {
        if (const std::string why = recorder_->save(options_.record); !why.empty() && error_.empty()) error_ = why;
        recorder_.reset();
    }
    return error_.empty();
}

}  // namespace app
