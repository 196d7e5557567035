package com.pellomirca.quorvantile;

import android.opengl.GLSurfaceView;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

/**
 * The surface view's renderer: it hands the game its drawing thread. nativeInit on every new surface
 * (the first launches the game; a later one means the GL context was made anew and the game rebuilds
 * its GL objects), nativeRender once a frame (the game runs the frames of 1/60 s that are due and draws
 * the current one), the touches, the Back key and pause and resume, all on this thread.
 */
final class QuorvantileRenderer implements GLSurfaceView.Renderer {
    private final TopActivity activity;
    private final String resourceDir;
    private final String dataDir;
    private boolean newSurface = true;
    private int width = -1, height = -1;
    private boolean ended = false;

    QuorvantileRenderer(TopActivity activity, String resourceDir, String dataDir) {
        this.activity = activity;
        this.resourceDir = resourceDir;
        this.dataDir = dataDir;
    }

    @Override
    public void onSurfaceCreated(GL10 unused, EGLConfig config) {
        newSurface = true;  // a new context: nativeInit follows as soon as the size is known
    }

    @Override
    public void onSurfaceChanged(GL10 unused, int w, int h) {
        if (!newSurface && w == width && h == height) return;
        if (width < 0) nativeSetDirectories(resourceDir, dataDir);
        width = w;
        height = h;
        newSurface = false;
        nativeInit(w, h);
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

    public native void nativeInit(int width, int height);

    public native void nativeRender();

    public native boolean nativeIsEnded();

    public native void nativeTouchesBegin(int id, float x, float y);

    public native void nativeTouchesMove(int id, float x, float y);

    public native void nativeTouchesEnd(int id, float x, float y);

    public native void nativeTouchesCancel(int id, float x, float y);

    public native void nativeKeyBack();

    public native void nativeOnPause();

    public native void nativeOnResume();
}
