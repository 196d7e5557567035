package com.pellomirca.quorvantile;

import java.util.ArrayList;
import java.util.List;

/**
 * The host activity as the game's native library sees it: the configuration request it makes of the game
 * and the static services the game calls. This test host records every call instead of showing a banner,
 * an offer wall or a store page.
 */
public final class TopActivity {
    private TopActivity() {}

    /** One call from the game: the method, its argument as text (null for none) and the calling thread. */
    public static final class Call {
        public final String method;
        public final String argument;
        public final String thread;

        Call(String method, String argument) {
            this.method = method;
            this.argument = argument;
            this.thread = Thread.currentThread().getName();
        }

        /** "CPP_resetBannerPosition(2)", "CPP_showMoreGames(\"\")", "CPP_showBanner()". */
        @Override
        public String toString() {
            return method + "(" + (argument == null ? "" : argument) + ")";
        }
    }

    private static final List<Call> calls = new ArrayList<>();

    private static synchronized void record(String method, String argument) {
        calls.add(new Call(method, argument));
    }

    /** Every call so far, oldest first. */
    public static synchronized List<Call> calls() {
        return new ArrayList<>(calls);
    }

    public static void CPP_startBanner() {
        record("CPP_startBanner", null);
    }

    public static void CPP_showBanner() {
        record("CPP_showBanner", null);
    }

    public static void CPP_resetBannerPosition(int position) {
        record("CPP_resetBannerPosition", Integer.toString(position));
    }

    public static void CPP_showOfferWall() {
        record("CPP_showOfferWall", null);
    }

    public static void CPP_showMoreGames(String packageName) {
        record("CPP_showMoreGames", packageName == null ? "null" : "\"" + packageName + "\"");
    }

    /** A configuration text of the game, by number ("ERROR:OOPS!empty" for numbers it does not know). */
    public static native String nativeGetID(int id);
}
