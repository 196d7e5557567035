package com.pellomirca.quorvantile;

/**
 * The renderer's side of the game: the natives its drawing thread calls. A phone's view calls nativeInit
 * whenever its drawing surface is created, nativeRender once a frame, and hands on touches (surface
 * pixels, origin at the top left), the Back key and the activity's pause and resume.
 */
public final class QuorvantileRenderer {
    /** Before the first surface: the resource folder and the folder of the store (empty: a fresh one). */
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

    /** The game's state as JSON (the automation dump). */
    public native String nativeDumpState();

    /**
     * Calls a static (String)V method of TopActivity from a native thread the VM has never seen; true when
     * the call arrived, false when the activity has no such method.
     */
    public native boolean nativeCallHostFromNativeThread(String method, String argument);
}
