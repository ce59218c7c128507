package org.racegame.engine;

/** The desktop player: publishes the running activity the way the phone's player class does. */
public final class GamePlayer {
    /** The activity that plug-ins receive as their context. */
    public static Object currentActivity = new DesktopActivity();

    private GamePlayer() {}
}
