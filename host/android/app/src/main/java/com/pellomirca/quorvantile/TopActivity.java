package com.pellomirca.quorvantile;

import android.app.Activity;
import android.content.res.AssetManager;
import android.graphics.Insets;
import android.media.AudioManager;
import android.opengl.GLSurfaceView;
import android.os.Build;
import android.os.Bundle;
import android.util.Log;
import android.view.DisplayCutout;
import android.view.MotionEvent;
import android.view.View;
import android.view.WindowInsets;
import android.view.WindowManager;
import android.window.OnBackInvokedCallback;
import android.window.OnBackInvokedDispatcher;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

/**
 * The game's activity: a GL surface view drawn edge to edge whose renderer runs the native game, the
 * touches, the Back key, typed text and the system bars' insets handed to it on the drawing thread, pause
 * and resume; the clipboard and the soft keyboard the game asks for (QuorvantileText).
 * The static CPP_ methods are the services the game asks of its host; this app has no advertising, so
 * each one only writes a log line.
 *
 * <p>The native game lives as long as the process: an activity made anew (a configuration change the
 * manifest does not list, "Don't keep activities") finds it running, gives it a new surface and the game
 * carries on where it was, its music included (QuorvantileAudio keeps what plays across activities).
 */
public final class TopActivity extends Activity {
    private static final String TAG = "Quorvantile";

    static {
        System.loadLibrary("quorvantile");
    }

    /** The resources are unpacked once a process, off the UI thread; the drawing thread waits for them. */
    private static final ExecutorService UNPACKER = Executors.newSingleThreadExecutor();
    private static Future<File> unpacked;

    private GameView view;
    private QuorvantileRenderer renderer;
    private OnBackInvokedCallback backCallback;
    private volatile boolean ended = false;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        getWindow().addFlags(WindowManager.LayoutParams.FLAG_KEEP_SCREEN_ON);
        setVolumeControlStream(AudioManager.STREAM_MUSIC);  // the volume keys set the game's volume
        QuorvantileAudio.attach(this);

        File data = new File(getFilesDir(), "data");
        renderer = new QuorvantileRenderer(this, resourcesUnpacked(), data.getAbsolutePath());
        view = new GameView(this);
        view.setEGLContextClientVersion(2);
        view.setEGLConfigChooser(8, 8, 8, 8, 0, 0);
        // Keeps the context and every texture in it while paused, where the device can.
        view.setPreserveEGLContextOnPause(true);
        view.setGame(renderer);
        view.setRenderMode(GLSurfaceView.RENDERMODE_CONTINUOUSLY);
        setContentView(view);
        QuorvantileText.attach(this, view);
        drawEdgeToEdge();
        listenForBack();
    }

    // ----- edge to edge: the surface covers the whole screen, the game keeps its play area clear of the
    // system bars and the display's cut-outs

    private void drawEdgeToEdge() {
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.R) {
            getWindow().setDecorFitsSystemWindows(false);
        } else {
            view.setSystemUiVisibility(View.SYSTEM_UI_FLAG_LAYOUT_STABLE | View.SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN
                                       | View.SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION);
        }
        view.setOnApplyWindowInsetsListener((v, insets) -> {
            int[] edges = coveredEdges(insets);
            renderer.setInsets(view, edges[0], edges[1], edges[2], edges[3]);
            return insets;
        });
        view.requestApplyInsets();
    }

    /** The pixels the system bars and cut-outs cover along each edge: left, top, right, bottom. */
    @SuppressWarnings("deprecation")
    private static int[] coveredEdges(WindowInsets insets) {
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.R) {
            Insets i = insets.getInsets(WindowInsets.Type.systemBars() | WindowInsets.Type.displayCutout());
            return new int[] {i.left, i.top, i.right, i.bottom};
        }
        int[] edges = {insets.getSystemWindowInsetLeft(), insets.getSystemWindowInsetTop(),
                       insets.getSystemWindowInsetRight(), insets.getSystemWindowInsetBottom()};
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.P) {
            DisplayCutout cutout = insets.getDisplayCutout();
            if (cutout != null) {
                edges[0] = Math.max(edges[0], cutout.getSafeInsetLeft());
                edges[1] = Math.max(edges[1], cutout.getSafeInsetTop());
                edges[2] = Math.max(edges[2], cutout.getSafeInsetRight());
                edges[3] = Math.max(edges[3], cutout.getSafeInsetBottom());
            }
        }
        return edges;
    }

    // ----- the Back key: the game decides (a page, a pause panel, the exit page)

    private void sendBack() {
        view.queueEvent(renderer::nativeKeyBack);
    }

    /** From Android 13 on through the back dispatcher (onBackPressed is not called there any more). */
    private void listenForBack() {
        if (Build.VERSION.SDK_INT < Build.VERSION_CODES.TIRAMISU) return;
        backCallback = this::sendBack;
        getOnBackInvokedDispatcher().registerOnBackInvokedCallback(OnBackInvokedDispatcher.PRIORITY_DEFAULT,
                                                                   backCallback);
    }

    /** Before Android 13. */
    @Override
    @SuppressWarnings("deprecation")
    public void onBackPressed() {
        sendBack();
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
        if (backCallback != null && Build.VERSION.SDK_INT >= Build.VERSION_CODES.TIRAMISU)
            getOnBackInvokedDispatcher().unregisterOnBackInvokedCallback(backCallback);
        // A finishing activity ends the sound; one that is made anew keeps what plays, to carry on with.
        QuorvantileAudio.detach(this, isFinishing());
        QuorvantileText.detach(this);
        super.onDestroy();
        // The native game lives as long as the process and is launched once in it: after the player
        // left through the exit page, the next start must begin in a fresh process.
        if (ended) System.exit(0);
    }

    /** In front with the window focus: the clipboard may be read now, for the game's Import. */
    @Override
    public void onWindowFocusChanged(boolean hasFocus) {
        super.onWindowFocusChanged(hasFocus);
        if (hasFocus) QuorvantileText.lookAtClipboard();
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
                // A keyboard put away with a text field still open comes back at the next touch.
                if (QuorvantileText.keyboardWanted()) view.keyboard(true);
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
                // The whole gesture is cancelled: every finger still down.
                for (int i = 0; i < event.getPointerCount(); ++i) {
                    final int pid = event.getPointerId(i);
                    final float px = event.getX(i), py = event.getY(i);
                    view.queueEvent(() -> renderer.nativeTouchesCancel(pid, px, py));
                }
                return true;
            default:
                return super.onTouchEvent(event);
        }
    }

    /** The game asked to end (its exit button): called from the drawing thread. */
    void gameEnded() {
        ended = true;
        runOnUiThread(this::finish);
    }

    // ----- the game's resource files

    /**
     * The native library reads the game's resources as files: the packed assets are copied into the
     * app's own folder, off the UI thread, whenever the build's assets differ from those unpacked there
     * (their fingerprint, computed at build time, names the marker file).
     */
    private Future<File> resourcesUnpacked() {
        synchronized (TopActivity.class) {
            if (unpacked == null) {
                final File files = getFilesDir();
                final AssetManager assets = getApplicationContext().getAssets();
                unpacked = UNPACKER.submit((Callable<File>) () -> unpackResources(assets, files));
            }
            return unpacked;
        }
    }

    private static File unpackResources(AssetManager assets, File files) {
        File folder = new File(files, "resources");
        File marker = new File(folder, ".unpacked-" + BuildConfig.ASSETS_FINGERPRINT);
        if (marker.exists()) return folder;
        // Unpacked beside the old folder and put in its place whole, so a kill half way leaves no mix.
        File fresh = new File(files, "resources.new");
        deleteTree(fresh);
        try {
            copyAssets(assets, "", fresh);
            if (!new File(fresh, marker.getName()).createNewFile()) Log.w(TAG, "cannot mark the resources unpacked");
            deleteTree(folder);
            if (!fresh.renameTo(folder)) throw new IOException("cannot move " + fresh + " to " + folder);
        } catch (IOException e) {
            Log.e(TAG, "cannot unpack the game's resources", e);
        }
        return folder;
    }

    private static void copyAssets(AssetManager assets, String path, File into) throws IOException {
        String[] names = assets.list(path);
        if (names == null || names.length == 0) {  // a file
            File parent = into.getParentFile();
            if (parent != null && !parent.isDirectory() && !parent.mkdirs()) throw new IOException("cannot make " + parent);
            try (InputStream in = assets.open(path); OutputStream out = new FileOutputStream(into)) {
                byte[] buffer = new byte[64 * 1024];
                for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
            }
            return;
        }
        if (!into.isDirectory() && !into.mkdirs()) throw new IOException("cannot make " + into);
        for (String name : names) copyAssets(assets, path.isEmpty() ? name : path + "/" + name, new File(into, name));
    }

    private static void deleteTree(File file) {
        File[] children = file.listFiles();
        if (children != null) for (File child : children) deleteTree(child);
        if (file.exists() && !file.delete()) Log.w(TAG, "cannot delete " + file);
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
