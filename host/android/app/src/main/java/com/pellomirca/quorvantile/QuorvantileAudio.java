package com.pellomirca.quorvantile;

import android.media.AudioAttributes;
import android.media.MediaPlayer;
import android.media.SoundPool;
import android.util.Log;

import java.io.File;
import java.io.IOException;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Map;
import java.util.Set;

/**
 * The game's sound: static methods the native library calls (on its drawing thread) with the game's own
 * resource names ("sound/shoot.mp3"). The music is one media player; the effects are a sound pool, which
 * loads each file once and in the background, so an effect asked for before it has loaded plays as soon
 * as it has.
 */
public final class QuorvantileAudio {
    private static final String TAG = "Quorvantile";
    private static final int MAX_EFFECTS_AT_ONCE = 8;

    private QuorvantileAudio() {}

    private static File resources = new File(".");
    private static MediaPlayer music;
    private static SoundPool pool;
    private static final Map<String, Integer> soundIds = new HashMap<>();
    private static final Set<Integer> loaded = new HashSet<>();
    private static final Set<Integer> playWhenLoaded = new HashSet<>();
    private static final Set<Integer> streams = new HashSet<>();  // effects started, to stop them all

    /** Where the game's resource files are (the activity unpacks them there). */
    static synchronized void setResourceFolder(File folder) {
        resources = folder;
    }

    private static String fileOf(String path) {
        return new File(resources, path).getAbsolutePath();
    }

    // ----- the music

    public static synchronized void playBackgroundMusic(String path, boolean loop) {
        stopBackgroundMusic();
        MediaPlayer player = new MediaPlayer();
        try {
            player.setDataSource(fileOf(path));
            player.setLooping(loop);
            player.prepare();
            player.start();
            music = player;
        } catch (IOException | IllegalStateException e) {
            Log.w(TAG, "cannot play the music " + path, e);
            player.release();
        }
    }

    public static synchronized void stopBackgroundMusic() {
        if (music == null) return;
        music.stop();
        music.release();
        music = null;
    }

    public static synchronized void pauseBackgroundMusic() {
        if (music != null && music.isPlaying()) music.pause();
    }

    public static synchronized void resumeBackgroundMusic() {
        if (music != null && !music.isPlaying()) music.start();
    }

    // ----- the effects

    private static SoundPool pool() {
        if (pool == null) {
            AudioAttributes attributes = new AudioAttributes.Builder()
                    .setUsage(AudioAttributes.USAGE_GAME)
                    .setContentType(AudioAttributes.CONTENT_TYPE_SONIFICATION)
                    .build();
            pool = new SoundPool.Builder().setMaxStreams(MAX_EFFECTS_AT_ONCE).setAudioAttributes(attributes).build();
            pool.setOnLoadCompleteListener((p, id, status) -> loadComplete(id, status));
        }
        return pool;
    }

    private static synchronized void loadComplete(int id, int status) {
        if (status != 0) {
            Log.w(TAG, "an effect did not load (status " + status + ")");
            return;
        }
        loaded.add(id);
        if (playWhenLoaded.remove(id)) play(id);
    }

    private static int soundId(String path) {
        Integer id = soundIds.get(path);
        if (id == null) {
            id = pool().load(fileOf(path), 1);
            soundIds.put(path, id);
        }
        return id;
    }

    public static synchronized void preloadEffect(String path) {
        soundId(path);
    }

    /** The stream playing the effect, or 0 while it is still loading (it plays once loaded). */
    public static synchronized int playEffect(String path) {
        int id = soundId(path);
        if (!loaded.contains(id)) {
            playWhenLoaded.add(id);
            return 0;
        }
        return play(id);
    }

    private static int play(int id) {
        int stream = pool.play(id, 1f, 1f, 1, 0, 1f);
        if (stream != 0) streams.add(stream);
        return stream;
    }

    public static synchronized void stopAllEffects() {
        playWhenLoaded.clear();
        if (pool != null) for (int stream : streams) pool.stop(stream);
        streams.clear();
    }

    // ----- the activity's lifecycle (the game pauses and resumes its music itself)

    static synchronized void onActivityPause() {
        if (pool != null) pool.autoPause();
    }

    static synchronized void onActivityResume() {
        if (pool != null) pool.autoResume();
    }

    static synchronized void release() {
        stopBackgroundMusic();
        if (pool != null) pool.release();
        pool = null;
        soundIds.clear();
        loaded.clear();
        playWhenLoaded.clear();
        streams.clear();
    }
}
