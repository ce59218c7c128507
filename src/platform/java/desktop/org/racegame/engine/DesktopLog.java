package org.racegame.engine;

import java.util.ArrayList;
import java.util.List;

/**
 * Lines that desktop stand-ins of device classes want in the game's log. The native side drains
 * them once per frame, so Java never needs a handle to the engine.
 */
public final class DesktopLog {
    private static final List<String> PENDING = new ArrayList<>();

    private DesktopLog() {}

    /** Queues one line for the game's log. */
    public static synchronized void write(String line) {
        PENDING.add(line);
    }

    /** The queued lines joined by newlines, or null when there are none; empties the queue. */
    public static synchronized String take() {
        if (PENDING.isEmpty()) {
            return null;
        }
        String joined = String.join("\n", PENDING);
        PENDING.clear();
        return joined;
    }
}
