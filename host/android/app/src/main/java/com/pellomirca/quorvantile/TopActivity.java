package com.pellomirca.quorvantile;

import android.app.Activity;
import android.content.pm.PackageInfo;
import android.content.pm.PackageManager;
import android.opengl.GLSurfaceView;
import android.os.Bundle;
import android.util.Log;
import android.view.MotionEvent;
import android.view.Window;
import android.view.WindowManager;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

/**
 * The game's activity: a GL surface view whose renderer runs the native game, the touches and the Back
 * key handed to it on the drawing thread, pause and resume. The static CPP_ methods are the services the
 * game asks of its host; this app has no advertising, so each one only writes a log line.
 */
public final class TopActivity extends Activity {
    private static final String TAG = "Quorvantile";

    static {
        System.loadLibrary("quorvantile");
    }

    private GLSurfaceView view;
    private QuorvantileRenderer renderer;
    private volatile boolean ended = false;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        requestWindowFeature(Window.FEATURE_NO_TITLE);
        getWindow().addFlags(WindowManager.LayoutParams.FLAG_FULLSCREEN | WindowManager.LayoutParams.FLAG_KEEP_SCREEN_ON);

        File resources = unpackResources();
        File data = new File(getFilesDir(), "data");
        QuorvantileAudio.setResourceFolder(resources);

        renderer = new QuorvantileRenderer(this, resources.getAbsolutePath(), data.getAbsolutePath());
        view = new GLSurfaceView(this);
        view.setEGLContextClientVersion(2);
        view.setEGLConfigChooser(8, 8, 8, 8, 0, 0);
        view.setRenderer(renderer);
        view.setRenderMode(GLSurfaceView.RENDERMODE_CONTINUOUSLY);
        setContentView(view);
    }

    // ----- lifecycle: handed to the drawing thread before it pauses, after it resumes

    @Override
    protected void onPause() {
        view.queueEvent(renderer::nativeOnPause);
        view.onPause();
        QuorvantileAudio.onActivityPause();
        super.onPause();
    }

    @Override
    protected void onResume() {
        super.onResume();
        QuorvantileAudio.onActivityResume();
        view.onResume();
        view.queueEvent(renderer::nativeOnResume);
    }

    @Override
    protected void onDestroy() {
        QuorvantileAudio.release();
        super.onDestroy();
        // The native game lives as long as the process and is launched once in it: after the player
        // left through the exit page, the next start must begin in a fresh process.
        if (ended) System.exit(0);
    }

    // ----- input, in surface pixels (origin top left), on the drawing thread

    @Override
    public boolean onTouchEvent(MotionEvent event) {
        final int index = event.getActionIndex();
        final int id = event.getPointerId(index);
        final float x = event.getX(index), y = event.getY(index);
        switch (event.getActionMasked()) {
            case MotionEvent.ACTION_DOWN:
            case MotionEvent.ACTION_POINTER_DOWN:
                view.queueEvent(() -> renderer.nativeTouchesBegin(id, x, y));
                return true;
            case MotionEvent.ACTION_MOVE:
                for (int i = 0; i < event.getPointerCount(); ++i) {
                    final int pid = event.getPointerId(i);
                    final float px = event.getX(i), py = event.getY(i);
                    view.queueEvent(() -> renderer.nativeTouchesMove(pid, px, py));
                }
                return true;
            case MotionEvent.ACTION_UP:
            case MotionEvent.ACTION_POINTER_UP:
                view.queueEvent(() -> renderer.nativeTouchesEnd(id, x, y));
                return true;
            case MotionEvent.ACTION_CANCEL:
                view.queueEvent(() -> renderer.nativeTouchesCancel(id, x, y));
                return true;
            default:
                return super.onTouchEvent(event);
        }
    }

    @Override
    public void onBackPressed() {
        view.queueEvent(renderer::nativeKeyBack);  // the game decides: a page, a pause panel, the exit page
    }

    /** The game asked to end (its exit button): called from the drawing thread. */
    void gameEnded() {
        ended = true;
        runOnUiThread(this::finish);
    }

    // ----- the game's resource files

    /**
     * The native library reads the game's resources as files: the packed assets are copied into the
     * app's own folder once for each version of the app.
     */
    private File unpackResources() {
        File folder = new File(getFilesDir(), "resources");
        File marker = new File(folder, ".unpacked-" + versionCode());
        if (marker.exists()) return folder;
        try {
            copyAssets("", folder);
            if (!marker.createNewFile()) Log.w(TAG, "cannot mark the resources unpacked");
        } catch (IOException e) {
            Log.e(TAG, "cannot unpack the game's resources", e);
        }
        return folder;
    }

    private void copyAssets(String path, File into) throws IOException {
        String[] names = getAssets().list(path);
        if (names == null || names.length == 0) {  // a file
            into.getParentFile().mkdirs();
            try (InputStream in = getAssets().open(path); OutputStream out = new FileOutputStream(into)) {
                byte[] buffer = new byte[64 * 1024];
                for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
            }
            return;
        }
        into.mkdirs();
        for (String name : names) copyAssets(path.isEmpty() ? name : path + "/" + name, new File(into, name));
    }

    private long versionCode() {
        try {
            PackageInfo info = getPackageManager().getPackageInfo(getPackageName(), 0);
            return info.versionCode;
        } catch (PackageManager.NameNotFoundException e) {
            return 0;
        }
    }

    // ----- the configuration texts the game holds

    /** A configuration text of the game, by number ("ERROR:OOPS!empty" for numbers it does not know). */
    public static native String nativeGetID(int id);

    // ----- the services the game asks for: this app shows no banner, offer wall or store page

    public static void CPP_startBanner() {
        Log.d(TAG, "CPP_startBanner: no banner in this app");
    }

    public static void CPP_showBanner() {
        Log.d(TAG, "CPP_showBanner: no banner in this app");
    }

    public static void CPP_resetBannerPosition(int position) {
        Log.d(TAG, "CPP_resetBannerPosition(" + position + "): no banner in this app");
    }

    public static void CPP_showOfferWall() {
        Log.d(TAG, "CPP_showOfferWall: no offer wall in this app");
    }

    public static void CPP_showMoreGames(String packageName) {
        Log.d(TAG, "CPP_showMoreGames(" + packageName + "): no store page in this app");
    }
}
