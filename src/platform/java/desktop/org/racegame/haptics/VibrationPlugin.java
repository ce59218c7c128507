package org.racegame.haptics;

import java.util.ArrayList;
import java.util.List;
import org.racegame.engine.DesktopLog;

/**
 * The desktop build of the vibration plug-in: the same members as the phone's, but it records
 * each call instead of vibrating, and checks its arguments as the phone's vibrator API does.
 */
public final class VibrationPlugin {
    private static final List<String> CALLS = new ArrayList<>();
    private static VibrationPlugin instance;

    private Object context;

    private VibrationPlugin() {}

    /** The one plug-in object. */
    public static synchronized VibrationPlugin getInstance() {
        record("getInstance");
        if (instance == null) {
            instance = new VibrationPlugin();
        }
        return instance;
    }

    /** Keeps the activity that vibrations are made through. */
    public void SetContext(Object activity) {
        context = activity;
        record("SetContext(" + activity + ")");
    }

    /**
     * Vibrates for time milliseconds at amplitude (1 to 255). Throws like the phone when the
     * context is missing or an argument is out of range.
     */
    public void Vibrate(int time, int amplitude) {
        if (context == null) {
            throw new IllegalStateException("Vibrate before SetContext");
        }
        if (time <= 0) {
            throw new IllegalArgumentException("time must be positive: " + time);
        }
        if (amplitude < 1 || amplitude > 255) {
            throw new IllegalArgumentException("amplitude must be 1 to 255: " + amplitude);
        }
        record("Vibrate(" + time + "," + amplitude + ")");
    }

    /** The context given to SetContext, or null. */
    public Object context() {
        return context;
    }

    /** A copy of the calls recorded so far, oldest first. */
    public static synchronized List<String> calls() {
        return new ArrayList<>(CALLS);
    }

    /** Forgets the recorded calls. */
    public static synchronized void clearCalls() {
        CALLS.clear();
    }

    private static synchronized void record(String call) {
        CALLS.add(call);
        DesktopLog.write("VibrationPlugin." + call);
    }
}
