package org.racegame.engine;

import android.os.Bundle;
import org.libsdl.app.SDLActivity;

/** The game's activity: SDL2's activity, which loads the game's native library and runs it. */
public class RaceActivity extends SDLActivity {
    @Override
    protected void onCreate(Bundle savedInstanceState) {
        GamePlayer.currentActivity = this;
        super.onCreate(savedInstanceState);
    }

    @Override
    protected void onDestroy() {
        if (GamePlayer.currentActivity == this) {
            GamePlayer.currentActivity = null;
        }
        super.onDestroy();
    }

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_mixer", "main"};
    }
}
