#pragma once
// What a run asked for of the replay tools, around the frames of its race session: the input
// script it plays (--input), the recorder of its input (--record) and its flight trace (--trace).
//
// The script starts at the run's first frame, or, when the autopilot plays too, at the first
// frame of a race (once the autopilot has tapped through the menu). A run without the autopilot
// ends once its script has played every event and then a race is printed or a scene loaded (a
// recording ends on the load its last tap asks for), or the races asked for are printed.
#include <cstdio>
#include <memory>
#include <string>

#include "app/FlightTrace.h"
#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "app/LineFile.h"
#include "app/Options.h"
#include "app/ScriptPlayer.h"

namespace eng {
class Engine;
}

namespace app {

class RaceSession;

class ReplayTools {
public:
    /// Reads the script of options.input (if any) and puts its seed, scene and frame time into
    /// `options`, before the engine is made. Throws ScriptError.
    static std::unique_ptr<InputScript> loadScript(Options& options);

    /// After the first scene is loaded. `error` is set (and false returned by ok()) when an
    /// output file cannot be opened, and later when a line of the trace cannot be written.
    ReplayTools(eng::Engine& engine, const Options& options, std::unique_ptr<InputScript> script);
    ~ReplayTools();
    ReplayTools(const ReplayTools&) = delete;
    ReplayTools& operator=(const ReplayTools&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    /// Whether a run advances by the fixed frame time in a window too (recording or replaying).
    static bool lockstep(const Options& options) { return !options.record.empty() || !options.input.empty(); }

    /// Before the session's step of frame `frame`.
    void beforeFrame(const RaceSession& session);
    /// After it: the trace's line of the frame, written out.
    void afterFrame(long frame, const RaceSession& session);
    /// A run without the autopilot is over: see above.
    bool done(const RaceSession& session) const;
    /// Closes the trace and writes the recording (whole or not at all); false (with the error set)
    /// when either, or a line of the trace before, was not written.
    bool finish();
    /// Writes the recording so far and goes on recording; false (with the error set) when it
    /// cannot be written.
    bool saveRecording();

private:
    eng::Engine& engine_;
    const Options& options_;
    std::unique_ptr<ScriptPlayer> player_;
    std::unique_ptr<InputRecorder> recorder_;
    std::unique_ptr<FlightTrace> trace_;
    std::unique_ptr<LineFile> traceFile_;
    std::string error_;
    int reportsAtEnd_ = -1;  // races printed when the script had played out (-1: not yet)
    int loadsAtEnd_ = 0;     // scene loads then
};

}  // namespace app
