package org.racegame.engine;

/** The desktop's stand-in for the phone's activity: an object that device plug-ins can hold on to. */
public final class DesktopActivity {
    /** Name of the package the stand-in pretends to run as. */
    public String getPackageName() {
        return "desktop";
    }

    @Override
    public String toString() {
        return "DesktopActivity";
    }
}
