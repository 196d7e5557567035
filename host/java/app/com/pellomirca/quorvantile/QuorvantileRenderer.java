package com.pellomirca.quorvantile;

/**
 * The renderer's side of the game: the natives its drawing thread calls, with its OpenGL ES 2 context
 * current. A phone's view calls nativeInit whenever its drawing surface is created (a later call means
 * the context was lost and made anew), nativeRender once a frame (the game runs the frames of 1/60 s
 * that are due and draws the current one), and hands on touches (surface pixels, origin at the top
 * left), the Back key and the activity's pause and resume.
 */
public final class QuorvantileRenderer {
    /** Before the first surface: the resource folder and the folder of the store. */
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
