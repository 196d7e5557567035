package com.pellomirca.quorvantile;

import java.util.ArrayList;
import java.util.List;

/**
 * The host's clipboard and soft keyboard as the game's native library sees them: static methods it calls
 * on its drawing thread. A phone keeps what the system clipboard holds and shows its input method; this
 * test host keeps the clipboard in memory and records when the keyboard would show and hide.
 */
public final class QuorvantileText {
    private QuorvantileText() {}

    private static String clipboard = null;
    private static final List<String> calls = new ArrayList<>();

    /** Every keyboard and copy call so far, oldest first: "showKeyboard(true)", "copyText(Q1-...)". */
    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    /** What the player copied elsewhere (null: the clipboard is empty). */
    public static synchronized void setClipboard(String text) {
        clipboard = text;
    }

    public static synchronized String clipboard() {
        return clipboard;
    }

    public static synchronized void copyText(String text) {
        calls.add("copyText(" + text + ")");
        clipboard = text;
    }

    public static synchronized String clipboardText() {
        return clipboard;
    }

    public static synchronized void showKeyboard(boolean shown) {
        calls.add("showKeyboard(" + shown + ")");
    }
}
