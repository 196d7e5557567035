package com.pellomirca.quorvantile;

import android.content.ClipData;
import android.content.ClipboardManager;
import android.content.Context;
import android.util.Log;

/**
 * The clipboard and the soft keyboard for the game: static methods the native library calls on its
 * drawing thread. None of them waits for the UI thread: a copy and the keyboard are posted to it, and the
 * clipboard is read from what is kept here, which is what the system clipboard held when the app last
 * looked (whenever the activity gains the window focus, and whenever the clip changes while it runs) or
 * what the game copied since. A phone lets only the app in front read the clipboard; it is in front then.
 */
public final class QuorvantileText {
    private static final String TAG = "Quorvantile";

    private QuorvantileText() {}

    /** The activity in front and its game view, or null between activities (set on the UI thread). */
    private static volatile TopActivity activity;
    private static volatile GameView view;
    private static volatile String held;
    private static volatile boolean keyboardWanted = false;
    private static final ClipboardManager.OnPrimaryClipChangedListener CHANGED = QuorvantileText::lookAtClipboard;

    /** From onCreate: this activity and its view serve the game's text from now on. */
    static void attach(TopActivity newActivity, GameView newView) {
        activity = newActivity;
        view = newView;
        ClipboardManager clipboard = clipboard();
        if (clipboard != null) clipboard.addPrimaryClipChangedListener(CHANGED);
    }

    /** From onDestroy. */
    static void detach(TopActivity oldActivity) {
        if (activity != oldActivity) return;
        ClipboardManager clipboard = clipboard();
        if (clipboard != null) clipboard.removePrimaryClipChangedListener(CHANGED);
        activity = null;
        view = null;
    }

    private static ClipboardManager clipboard() {
        TopActivity a = activity;
        return a == null ? null : (ClipboardManager) a.getSystemService(Context.CLIPBOARD_SERVICE);
    }

    /** On the UI thread, with the window focus: keeps the clipboard's text for the game to read. */
    static void lookAtClipboard() {
        ClipboardManager clipboard = clipboard();
        TopActivity a = activity;
        if (clipboard == null || a == null) return;
        try {
            ClipData clip = clipboard.getPrimaryClip();
            if (clip == null || clip.getItemCount() == 0) return;
            CharSequence text = clip.getItemAt(0).coerceToText(a);
            if (text != null) held = text.toString();
        } catch (RuntimeException e) {
            Log.w(TAG, "cannot read the clipboard", e);
        }
    }

    /** Whether a text field of the game is open (the view then takes typing). */
    static boolean keyboardWanted() {
        return keyboardWanted;
    }

    private static void onUiThread(Runnable action) {
        TopActivity a = activity;
        if (a != null) a.runOnUiThread(action);
    }

    public static void copyText(String text) {
        held = text;
        onUiThread(() -> {
            ClipboardManager clipboard = clipboard();
            if (clipboard == null) return;
            try {
                clipboard.setPrimaryClip(ClipData.newPlainText("Quorvantile level", text));
            } catch (RuntimeException e) {
                Log.w(TAG, "cannot copy to the clipboard", e);
            }
        });
    }

    /** What the clipboard held when last looked at, or what the game copied since; null for nothing. */
    public static String clipboardText() {
        return held;
    }

    /** A text field opened (true) or closed (false): the keyboard shows while one is open. */
    public static void showKeyboard(boolean shown) {
        keyboardWanted = shown;
        onUiThread(() -> {
            GameView v = view;
            if (v != null) v.keyboard(shown);
        });
    }
}
