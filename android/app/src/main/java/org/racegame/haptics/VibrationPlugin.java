package org.racegame.haptics;

import android.content.Context;
import android.os.Build;
import android.os.VibrationEffect;
import android.os.Vibrator;
import android.os.VibratorManager;

/**
 * The vibration plug-in that the game reaches through its Java bridge: one instance, given the
 * activity once, then asked to vibrate for a time (milliseconds) at an amplitude (1 to 255).
 */
public final class VibrationPlugin {
    private static VibrationPlugin instance;

    private Vibrator vibrator;

    private VibrationPlugin() {}

    /** The one plug-in object. */
    public static synchronized VibrationPlugin getInstance() {
        if (instance == null) {
            instance = new VibrationPlugin();
        }
        return instance;
    }

    /** Finds the device's vibrator through the activity. */
    public void SetContext(Context context) {
        if (context == null) {
            vibrator = null;
            return;
        }
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.S) {
            VibratorManager manager =
                    (VibratorManager) context.getSystemService(Context.VIBRATOR_MANAGER_SERVICE);
            vibrator = manager != null ? manager.getDefaultVibrator() : null;
        } else {
            vibrator = (Vibrator) context.getSystemService(Context.VIBRATOR_SERVICE);
        }
    }

    /**
     * Vibrates for time milliseconds. Devices with amplitude control use the amplitude (kept in
     * 1 to 255); others, and systems older than Android 8, vibrate at their one strength.
     */
    public void Vibrate(int time, int amplitude) {
        if (vibrator == null || !vibrator.hasVibrator() || time <= 0) {
            return;
        }
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.O) {
            int strength = vibrator.hasAmplitudeControl()
                    ? Math.max(1, Math.min(255, amplitude))
                    : VibrationEffect.DEFAULT_AMPLITUDE;
            vibrator.vibrate(VibrationEffect.createOneShot(time, strength));
        } else {
            vibrateLegacy(time);
        }
    }

    @SuppressWarnings("deprecation")
    private void vibrateLegacy(int time) {
        vibrator.vibrate(time);
    }
}
