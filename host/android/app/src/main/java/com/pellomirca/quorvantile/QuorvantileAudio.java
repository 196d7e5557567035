package com.pellomirca.quorvantile;

import android.content.Context;
import android.media.AudioAttributes;
import android.media.AudioFocusRequest;
import android.media.AudioManager;
import android.media.MediaPlayer;
import android.media.SoundPool;
import android.os.Build;
import android.util.Log;

import java.io.File;
import java.io.IOException;
import java.util.ArrayDeque;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Map;
import java.util.Set;

/**
 * The game's sound: static methods the native library calls (on its drawing thread) with the game's own
 * resource names ("sound/shoot.mp3"). The music is one media player; the effects are a sound pool, which
 * loads each file once and in the background, so an effect asked for before it has loaded plays as soon
 * as it has.
 *
 * <p>What the game asked for (which music, looping or not, playing or paused) is kept here for the life of
 * the process, apart from the player that plays it: the player is prepared in the background (never on
 * the drawing thread), is let go when it fails or when the activity goes away, and is made again from what
 * was asked as soon as the game resumes its music, in this activity or the next one. No call here throws:
 * a player in a bad state is replaced, not used.
 *
 * <p>The music plays on the music stream (the volume keys) and only while the app holds the audio focus:
 * another app taking it pauses the music, getting it back resumes what the game wants playing.
 */
public final class QuorvantileAudio {
    private static final String TAG = "Quorvantile";
    private static final int MAX_EFFECTS_AT_ONCE = 8;
    private static final AudioAttributes GAME = new AudioAttributes.Builder()
            .setUsage(AudioAttributes.USAGE_GAME)
            .setContentType(AudioAttributes.CONTENT_TYPE_MUSIC)
            .build();

    private QuorvantileAudio() {}

    private static File resources = new File(".");
    private static AudioManager audioManager;
    private static AudioFocusRequest focusRequest;
    private static boolean hasFocus = false;

    // What the game asked for, and the player for it (null while none is made).
    private static String musicPath;
    private static boolean musicLoop;
    private static boolean musicWanted;  // playing, as the game sees it (not paused, not stopped)
    private static int musicPosition;    // where a let-go player stood, to carry on from there
    private static MediaPlayer music;
    private static boolean musicPrepared;

    private static SoundPool pool;
    private static final Map<String, Integer> soundIds = new HashMap<>();
    private static final Set<Integer> loaded = new HashSet<>();
    private static final Set<Integer> playWhenLoaded = new HashSet<>();
    // The streams of the effects started last, to stop them all: never more than the pool plays at once.
    private static final ArrayDeque<Integer> streams = new ArrayDeque<>();

    /** Where the game's resource files are (the activity unpacks them there). */
    static synchronized void setResourceFolder(File folder) {
        resources = folder;
    }

    private static String fileOf(String path) {
        return new File(resources, path).getAbsolutePath();
    }

    // ----- the activity

    static synchronized void attach(Context context) {
        audioManager = (AudioManager) context.getApplicationContext().getSystemService(Context.AUDIO_SERVICE);
        setResourceFolder(new File(context.getFilesDir(), "resources"));
    }

    /** The activity goes away: its player is let go (kept in mind); a finishing one ends every sound. */
    static synchronized void detach(Context context, boolean finishing) {
        releasePlayer();
        if (finishing) {
            musicPath = null;
            musicWanted = false;
            musicPosition = 0;
            if (pool != null) pool.release();
            pool = null;
            soundIds.clear();
            loaded.clear();
            playWhenLoaded.clear();
            streams.clear();
        }
    }

    static synchronized void onActivityPause() {
        if (pool != null) pool.autoPause();
        if (music != null && musicPrepared && isPlaying()) pausePlayer();
        abandonFocus();
    }

    static synchronized void onActivityResume() {
        if (pool != null) pool.autoResume();
        requestFocus();
        // The game resumes its own music when it comes to the foreground (resumeBackgroundMusic).
    }

    // ----- the audio focus

    private static final AudioManager.OnAudioFocusChangeListener FOCUS = change -> focusChanged(change);

    @SuppressWarnings("deprecation")
    private static void requestFocus() {
        if (audioManager == null || hasFocus) return;
        int answer;
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.O) {
            if (focusRequest == null)
                focusRequest = new AudioFocusRequest.Builder(AudioManager.AUDIOFOCUS_GAIN)
                        .setAudioAttributes(GAME)
                        .setOnAudioFocusChangeListener(FOCUS)
                        .build();
            answer = audioManager.requestAudioFocus(focusRequest);
        } else {
            answer = audioManager.requestAudioFocus(FOCUS, AudioManager.STREAM_MUSIC, AudioManager.AUDIOFOCUS_GAIN);
        }
        hasFocus = answer == AudioManager.AUDIOFOCUS_REQUEST_GRANTED;
    }

    @SuppressWarnings("deprecation")
    private static void abandonFocus() {
        if (audioManager == null || !hasFocus) return;
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.O && focusRequest != null)
            audioManager.abandonAudioFocusRequest(focusRequest);
        else
            audioManager.abandonAudioFocus(FOCUS);
        hasFocus = false;
    }

    private static synchronized void focusChanged(int change) {
        if (change == AudioManager.AUDIOFOCUS_GAIN) {
            hasFocus = true;
            if (musicWanted) startPlayer();
        } else {
            hasFocus = change != AudioManager.AUDIOFOCUS_LOSS;
            if (music != null && musicPrepared && isPlaying()) pausePlayer();
        }
    }

    // ----- the music

    public static synchronized void playBackgroundMusic(String path, boolean loop) {
        releasePlayer();
        musicPath = path;
        musicLoop = loop;
        musicWanted = true;
        musicPosition = 0;
        startPlayer();
    }

    public static synchronized void stopBackgroundMusic() {
        musicWanted = false;
        musicPath = null;
        musicPosition = 0;
        releasePlayer();
    }

    public static synchronized void pauseBackgroundMusic() {
        musicWanted = false;
        if (music != null && musicPrepared && isPlaying()) pausePlayer();
    }

    public static synchronized void resumeBackgroundMusic() {
        if (musicPath == null) return;
        musicWanted = true;
        startPlayer();
    }

    /** Plays what the game wants: the prepared player, or a new one prepared in the background. */
    private static void startPlayer() {
        if (musicPath == null || !musicWanted) return;
        requestFocus();
        if (music != null) {
            if (musicPrepared && !isPlaying()) {
                try {
                    music.start();
                } catch (IllegalStateException e) {
                    Log.w(TAG, "the music player failed; it is made anew", e);
                    releasePlayer();
                    startPlayer();
                }
            }
            return;  // still preparing: it starts once prepared
        }
        final MediaPlayer player = new MediaPlayer();
        try {
            player.setAudioAttributes(GAME);
            player.setDataSource(fileOf(musicPath));
            player.setLooping(musicLoop);
            player.setOnPreparedListener(QuorvantileAudio::prepared);
            player.setOnErrorListener(QuorvantileAudio::failed);
            music = player;
            musicPrepared = false;
            player.prepareAsync();
        } catch (IOException | IllegalStateException | IllegalArgumentException | SecurityException e) {
            Log.w(TAG, "cannot play the music " + musicPath, e);
            music = null;
            player.release();
        }
    }

    private static synchronized void prepared(MediaPlayer player) {
        if (player != music) return;  // a player let go while it prepared
        musicPrepared = true;
        try {
            if (musicPosition > 0) player.seekTo(musicPosition);
            if (musicWanted && hasFocus) player.start();
        } catch (IllegalStateException e) {
            Log.w(TAG, "the music player failed after preparing", e);
            releasePlayer();
        }
    }

    /** A player that failed is let go; the next play or resume makes a new one. */
    private static synchronized boolean failed(MediaPlayer player, int what, int extra) {
        Log.w(TAG, "the music player failed (" + what + ", " + extra + "); it is made anew when next played");
        if (player == music) releasePlayer();
        else player.release();
        return true;
    }

    private static boolean isPlaying() {
        try {
            return music.isPlaying();
        } catch (IllegalStateException e) {
            return false;
        }
    }

    private static void pausePlayer() {
        try {
            music.pause();
        } catch (IllegalStateException e) {
            releasePlayer();
        }
    }

    /** Lets the player go, keeping where it stood. */
    private static void releasePlayer() {
        if (music == null) return;
        try {
            if (musicPrepared) musicPosition = music.getCurrentPosition();
            music.stop();
        } catch (IllegalStateException e) {
            // a player in a bad state is only released
        }
        music.release();
        music = null;
        musicPrepared = false;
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
        if (playWhenLoaded.remove(id) && pool != null) play(id);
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
        if (stream != 0) {
            streams.addLast(stream);
            // The pool has stopped the oldest stream by now (it plays MAX_EFFECTS_AT_ONCE at most).
            while (streams.size() > MAX_EFFECTS_AT_ONCE) streams.removeFirst();
        }
        return stream;
    }

    public static synchronized void stopAllEffects() {
        playWhenLoaded.clear();
        if (pool != null) for (int stream : streams) pool.stop(stream);
        streams.clear();
    }
}
