package com.pellomirca.quorvantile;

import java.util.ArrayList;
import java.util.List;

/**
 * A host whose sound class lacks most of the methods the game calls (and has playEffect with another
 * signature): the check that each missing one costs one log line and nothing else. Replaces the full
 * recorder in the "partial" run of the check.
 */
public final class QuorvantileAudio {
    private QuorvantileAudio() {}

    private static final List<String> calls = new ArrayList<>();

    private static synchronized void record(String call) {
        calls.add(call);
    }

    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    public static void playBackgroundMusic(String path, boolean loop) {
        record("playBackgroundMusic(" + path + ", " + loop + ")");
    }

    public static void pauseBackgroundMusic() {
        record("pauseBackgroundMusic()");
    }

    /** Not the game's signature (it wants an int back): never called. */
    public static void playEffect(String path) {
        record("playEffect(" + path + ") with the wrong signature");
    }
}
