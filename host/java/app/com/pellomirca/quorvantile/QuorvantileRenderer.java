package com.pellomirca.quorvantile;

/**
 * The renderer's side of the game: the natives its drawing thread calls, with its OpenGL ES 2 context
 * current. A phone's view calls nativeInit whenever its drawing surface is created (a later call means
 * the context was lost and made anew), nativeRender once a frame (the game runs the frames of 1/60 s
 * that are due and draws the current one), and hands on touches (surface pixels, origin at the top
 * left), the Back key, what the keyboard types and the activity's pause and resume.
 *
 * <p>Threads. nativeInit and nativeRender draw: they belong on the thread that owns the OpenGL ES
 * context (the drawing thread), with the context current; a nativeInit on a thread without a current
 * context draws nothing until the next nativeInit on one that has it. Every other native may be called
 * from any thread. Touches, the Back key and typed text may come straight from the UI thread, as a phone's view
 * delivers them: the library queues them under a lock and the drawing thread takes them at the start of
 * its next frame, so such a call never waits for a frame. The other natives (the directories, the
 * insets, pause and resume, nativeIsEnded) wait for a frame under way to finish, so none of them runs at
 * the same time as the game.
 */
public final class QuorvantileRenderer {
    /** Before the first surface: the resource folder and the folder of the store. */
    public native void nativeSetDirectories(String resourceDir, String dataDir);

    /**
     * The surface pixels along each edge that the system bars and display cut-outs cover: the game draws
     * its design between them (before the first surface and whenever they change; any thread).
     */
    public native void nativeSetInsets(int left, int top, int right, int bottom);

    public native void nativeInit(int width, int height);

    public native void nativeRender();

    public native boolean nativeIsEnded();

    public native void nativeTouchesBegin(int id, float x, float y);

    public native void nativeTouchesMove(int id, float x, float y);

    public native void nativeTouchesEnd(int id, float x, float y);

    public native void nativeTouchesCancel(int id, float x, float y);

    public native void nativeKeyBack();

    /**
     * What the keyboard typed while a text field is open (the game asks for the keyboard through
     * QuorvantileText.showKeyboard): the characters, U+0008 for Backspace and a line feed for Enter.
     * Queued like a touch; without an open field it changes nothing.
     */
    public native void nativeTypeText(String text);

    public native void nativeOnPause();

    public native void nativeOnResume();
}
