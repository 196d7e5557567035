package com.pellomirca.quorvantile;

/**
 * The natives of the check's own library (libquorvantile_check.so, loaded after the game's): an offscreen
 * OpenGL ES 2 context for the drawing thread, pictures of what was drawn, the game's state, and a host
 * call from a native thread. None of this ships in the game's library.
 */
public final class CheckNatives {
    private CheckNatives() {}

    /**
     * Makes an OpenGL ES 2 context current on the calling thread, over a width x height pbuffer on Mesa's
     * surfaceless platform (the phone's surface as the test has it). False, with a line on standard
     * error, when the machine cannot.
     */
    public static native boolean makeContext(int width, int height);

    /** Destroys the context and its surface, with every GL object in them. */
    public static native void dropContext();

    /** The framebuffer as RGBA rows, top to bottom. */
    public static native byte[] readPixels();

    /** The software rasteriser's picture of the frame drawn last, at the surface's size. */
    public static native byte[] rasterizeLastFrame();

    /**
     * The window's picture of the frame drawn last at the surface's size: the design fitted as the desktop
     * window fits it, drawn by its CPU renderer with the bands and their rim.
     */
    public static native byte[] windowPicture();

    /** Where the game draws the design on the surface: {x, y, width, height}, pixels from the top left. */
    public static native int[] designRect();

    /** The largest picture side the game's framework accepts now (pixels). */
    public static native int largestPictureSide();

    /** Holds pictures to this side, as a device that takes no more would, until the game reads its own. */
    public static native void holdPicturesTo(int side);

    /** The game's state as JSON (the automation dump); "{}" before a scene runs. */
    public static native String dumpState();

    /** Game frames run so far. */
    public static native long gameFrames();

    /** Pictures the game's GL renderer has drawn (-1 when it does not draw with GL). */
    public static native long picturesDrawn();

    /** The distinct textures the current frame draws. */
    public static native int texturesOfTheFrame();

    /** How many of them the current GL context lacks (-1 when the game does not draw with GL). */
    public static native int texturesMissing();

    /**
     * Calls a static (String)V method of TopActivity from a native thread the VM has never seen; true when
     * the call arrived, false when the activity has no such method.
     */
    public static native boolean callHostFromNativeThread(String method, String argument);
}
