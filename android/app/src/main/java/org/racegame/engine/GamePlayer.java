package org.racegame.engine;

import android.app.Activity;

/** The player class: publishes the running activity for the game's Java plug-ins. */
public final class GamePlayer {
    /** The activity that plug-ins receive as their context; set when the activity is created. */
    public static Activity currentActivity;

    private GamePlayer() {}
}
