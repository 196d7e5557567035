package com.pellomirca.quorvantile;

import java.util.ArrayList;
import java.util.List;

/**
 * The host's sound as the game's native library sees it: static methods for the music and the effects,
 * by the game's own resource names ("sound/shoot.mp3"). A phone plays them with a media player and a
 * sound pool; this test host records every call instead.
 */
public final class QuorvantileAudio {
    private QuorvantileAudio() {}

    private static final List<String> calls = new ArrayList<>();
    private static int nextEffect = 1;

    private static synchronized void record(String call) {
        calls.add(call);
    }

    /** Every call so far, oldest first: "playBackgroundMusic(sound/welcomebgsnd.mp3, true)", "stopAllEffects()". */
    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    public static void playBackgroundMusic(String path, boolean loop) {
        record("playBackgroundMusic(" + path + ", " + loop + ")");
    }

    public static void stopBackgroundMusic() {
        record("stopBackgroundMusic()");
    }

    public static void pauseBackgroundMusic() {
        record("pauseBackgroundMusic()");
    }

    public static void resumeBackgroundMusic() {
        record("resumeBackgroundMusic()");
    }

    /** Returns the playing effect's number, as a sound pool does. */
    public static synchronized int playEffect(String path) {
        record("playEffect(" + path + ")");
        return nextEffect++;
    }

    public static void stopAllEffects() {
        record("stopAllEffects()");
    }

    public static void preloadEffect(String path) {
        record("preloadEffect(" + path + ")");
    }
}
