package com.pellomirca.quorvantile;

import android.opengl.GLSurfaceView;
import android.util.Log;

import java.io.File;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.Future;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

/**
 * The surface view's renderer: it hands the game its drawing thread. nativeInit on every new surface and
 * size (the first launches the game; a later one on a new context means the old one was lost and the
 * game rebuilds its GL objects), nativeRender once a frame (the game runs the frames of 1/60 s that are
 * due and draws the current one), the insets of the system bars, the touches, the Back key, typed text
 * (GameView) and pause and resume, all on this thread.
 *
 * <p>Threads: nativeInit and nativeRender belong on this drawing thread, with its context current (a
 * nativeInit without a current context draws nothing until the next one with a context). The other
 * natives may be called from any thread; the activity queues them here all the same, so they arrive in
 * order with the frames.
 */
final class QuorvantileRenderer implements GLSurfaceView.Renderer {
    private static final String TAG = "Quorvantile";

    private final TopActivity activity;
    private final Future<File> resources;
    private final String dataDir;
    private boolean newSurface = true;
    private boolean directoriesSet = false;
    private int width = -1, height = -1;
    private boolean ended = false;

    QuorvantileRenderer(TopActivity activity, Future<File> resources, String dataDir) {
        this.activity = activity;
        this.resources = resources;
        this.dataDir = dataDir;
    }

    /** From the UI thread: the system bars' and cut-outs' pixels, handed to the game on the drawing thread. */
    void setInsets(GLSurfaceView view, int left, int top, int right, int bottom) {
        view.queueEvent(() -> nativeSetInsets(left, top, right, bottom));
    }

    @Override
    public void onSurfaceCreated(GL10 unused, EGLConfig config) {
        newSurface = true;  // a new context: nativeInit follows as soon as the size is known
    }

    @Override
    public void onSurfaceChanged(GL10 unused, int w, int h) {
        if (!newSurface && w == width && h == height) return;
        if (!directoriesSet) {
            nativeSetDirectories(resourceFolder(), dataDir);
            directoriesSet = true;
        }
        width = w;
        height = h;
        newSurface = false;
        nativeInit(w, h);
    }

    /** Waits (on this thread, not the UI's) for the resources to be unpacked. */
    private String resourceFolder() {
        try {
            return resources.get().getAbsolutePath();
        } catch (ExecutionException e) {
            Log.e(TAG, "the game's resources could not be unpacked", e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        return new File(activity.getFilesDir(), "resources").getAbsolutePath();
    }

    @Override
    public void onDrawFrame(GL10 unused) {
        if (ended) return;
        nativeRender();
        if (nativeIsEnded()) {
            ended = true;
            activity.gameEnded();
        }
    }

    public native void nativeSetDirectories(String resourceDir, String dataDir);

    public native void nativeSetInsets(int left, int top, int right, int bottom);

    public native void nativeInit(int width, int height);

    public native void nativeRender();

    public native boolean nativeIsEnded();

    public native void nativeTouchesBegin(int id, float x, float y);

    public native void nativeTouchesMove(int id, float x, float y);

    public native void nativeTouchesEnd(int id, float x, float y);

    public native void nativeTouchesCancel(int id, float x, float y);

    public native void nativeKeyBack();

    /** Typed text while a text field is open: characters, "\b" for Backspace, "\n" for Enter. */
    public native void nativeTypeText(String text);

    public native void nativeOnPause();

    public native void nativeOnResume();
}
