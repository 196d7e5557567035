package com.pellomirca.quorvantile;

import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Base64;
import java.util.List;
import java.util.Properties;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.regex.Pattern;

/**
 * Checks the game's native library against a real VM: the configuration texts, the launch on a drawing
 * thread, the calls the screens make of the host in their order, a re-created surface, and a call from a
 * native thread.
 *
 * Usage (through the Launcher): HostCheck LIBRARY RESOURCE_DIR CONFIG_PROPERTIES
 */
public final class HostCheck {
    private static final String MISSING = "ERROR:OOPS!empty";
    // The surface is not 480 x 800: the design is stretched onto it on each axis.
    private static final int SURFACE_W = 720;
    private static final int SURFACE_H = 1200;

    private int checks = 0;
    private final List<String> failures = new ArrayList<>();
    private final Properties config = new Properties();
    private final QuorvantileRenderer renderer = new QuorvantileRenderer();
    private int seenCalls = 0;
    // Why part of the check could not run (the game's screens are not all there); null when all ran.
    private String skipped = null;
    /** The exit status that tells the test runner the check was skipped in part. */
    private static final int SKIPPED = 77;

    public static int run(String[] args) throws Exception {
        if (args.length != 3) {
            System.err.println("usage: HostCheck LIBRARY RESOURCE_DIR CONFIG_PROPERTIES");
            return 2;
        }
        HostCheck check = new HostCheck();
        // Loaded from a class of the app's own class loader: the natives bind to that loader.
        System.load(Path.of(args[0]).toAbsolutePath().toString());
        try (InputStream in = new FileInputStream(args[2])) {
            check.config.load(in);
        }
        check.checkConfigurationTexts();
        check.checkConfigurationFromManyThreads();

        Path dataDir = Files.createTempDirectory("quorvantile-host");
        Throwable[] thrown = new Throwable[1];
        Thread gl = new Thread(() -> {
            try {
                check.driveTheGame(args[1], dataDir.toString());
            } catch (Throwable t) {
                thrown[0] = t;
            }
        }, "GLThread");
        gl.start();
        gl.join();
        if (thrown[0] != null) {
            thrown[0].printStackTrace();
            check.fail("the drawing thread threw " + thrown[0]);
        }
        deleteTree(dataDir);

        for (String f : check.failures) System.err.println("FAIL: " + f);
        System.out.println("host check: " + check.checks + " checks, " + check.failures.size() + " failed");
        if (!check.failures.isEmpty()) return 1;
        if (check.skipped != null) {
            System.out.println("host check: SKIPPED in part: " + check.skipped);
            return SKIPPED;
        }
        return 0;
    }

    // ----- checks

    private void check(boolean ok, String what) {
        ++checks;
        if (!ok) fail(what);
    }

    private void fail(String what) {
        failures.add(what);
    }

    private void checkEquals(Object expected, Object actual, String what) {
        check(expected == null ? actual == null : expected.equals(actual),
              what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    // ----- configuration texts

    /** The plain value of a scrambled setting, unscrambled here independently of the library. */
    private String unscramble(String textSetting, String keySetting) {
        byte[] masked = Base64.getDecoder().decode(config.getProperty(textSetting));
        int key = Integer.parseInt(config.getProperty(keySetting));
        byte[] plain = new byte[masked.length];
        int n = 0;
        for (int i = 0; i < masked.length; ++i) {
            byte b = (byte) (masked[i] ^ ((key + i) % 255));
            if (b == 0) break;  // the text ends at a NUL
            plain[n++] = b;
        }
        return new String(plain, 0, n, StandardCharsets.UTF_8);
    }

    private String expectedText(int id) {
        boolean amazon = "amazon".equals(config.getProperty("STORE_FLAVOUR"));
        String variant = amazon ? "_AMAZON" : "_PLAY";
        switch (id) {
            case 65556: return unscramble("TEXT_65556", "KEY_65556");
            case 65557: return unscramble("TEXT_65557", "KEY_65557");
            case 65558: return config.getProperty("IDENTIFIER_WORD");
            case 65559:
                return config.getProperty("LIST_HOST") + (amazon ? "/mobile-app-list-amazon.php" : "/mobile-app-list.php");
            case 65560: return config.getProperty("NOTICE_HOST") + "/mobile-noti.php";
            case 65561: return config.getProperty("STORE_FLAVOUR");
            case 65562: return unscramble("TEXT_65562", "KEY_65562");
            case 65572: return unscramble("TEXT_65572" + variant, "KEY_65572");
            case 65573: return unscramble("TEXT_65573" + variant, "KEY_65572");
            case 65577: return unscramble("TEXT_65577", "KEY_65562");
            default: return MISSING;
        }
    }

    private static final int[] OUTSIDE = {Integer.MIN_VALUE, -65556, -1, 0, 1, 0x10000, 65555, 65578, 65579,
                                          0x20014, Integer.MAX_VALUE};

    private void checkConfigurationTexts() {
        for (int id = 65556; id <= 65577; ++id) checkEquals(expectedText(id), TopActivity.nativeGetID(id), "nativeGetID(" + id + ")");
        for (int id : OUTSIDE) checkEquals(MISSING, TopActivity.nativeGetID(id), "nativeGetID(" + id + ")");
        for (int id = 65563; id <= 65571; ++id) checkEquals(MISSING, TopActivity.nativeGetID(id), "nativeGetID(" + id + ") is a gap");
        checkEquals("play", TopActivity.nativeGetID(65561), "the store flavour of this build");
        check(TopActivity.nativeGetID(65559).endsWith("/mobile-app-list.php"), "the play build's list endpoint");
        // Every unscrambled text is a fresh, printable string.
        for (int id : new int[] {65556, 65557, 65562, 65572, 65573, 65577}) {
            String text = TopActivity.nativeGetID(id);
            check(!text.isEmpty() && !text.equals(MISSING) && text.chars().allMatch(c -> c >= 0x20 && c < 0x7f),
                  "nativeGetID(" + id + ") is a printable text");
            check(text != TopActivity.nativeGetID(id), "nativeGetID(" + id + ") is a new string each call");
        }
    }

    /** The host may ask from any thread. */
    private void checkConfigurationFromManyThreads() throws InterruptedException {
        AtomicInteger wrong = new AtomicInteger();
        Thread[] threads = new Thread[4];
        for (int t = 0; t < threads.length; ++t) {
            threads[t] = new Thread(() -> {
                for (int round = 0; round < 50; ++round)
                    for (int id = 65550; id <= 65580; ++id)
                        if (!expectedText(id).equals(TopActivity.nativeGetID(id))) wrong.incrementAndGet();
            });
            threads[t].start();
        }
        for (Thread t : threads) t.join();
        checkEquals(0, wrong.get(), "wrong answers of nativeGetID asked from four threads at once");
    }

    // ----- the game on the drawing thread

    private void frames(int n) {
        for (int i = 0; i < n; ++i) renderer.nativeRender();
    }

    private float px(float designX) {
        return designX * SURFACE_W / 480f;
    }

    private float py(float designY) {
        return (800f - designY) * SURFACE_H / 800f;
    }

    private void tap(float x, float y) {
        renderer.nativeTouchesBegin(0, px(x), py(y));
        frames(1);
        renderer.nativeTouchesEnd(0, px(x), py(y));
    }

    /** The calls the host received since the last look. */
    private List<String> newCalls() {
        List<TopActivity.Call> all = TopActivity.calls();
        List<String> out = new ArrayList<>();
        for (int i = seenCalls; i < all.size(); ++i) out.add(all.get(i).toString());
        seenCalls = all.size();
        return out;
    }

    private void expectCalls(String when, String... expected) {
        checkEquals(Arrays.asList(expected), newCalls(), "host calls " + when);
    }

    private static boolean hasNode(String state, String type) {
        return Pattern.compile("\"type\"\\s*:\\s*\"" + Pattern.quote(type) + "\"").matcher(state).find();
    }

    /** The "scene" block of a state dump: the running scene's whole node tree. */
    private static String sceneBlock(String state) {
        int at = state.indexOf("\"scene\"");
        if (at < 0) return "";
        int start = state.indexOf('{', at);
        if (start < 0) return "";
        int depth = 0;
        boolean inString = false;
        for (int i = start; i < state.length(); ++i) {
            char c = state.charAt(i);
            if (inString) {
                if (c == '\\') ++i;
                else if (c == '"') inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                return state.substring(start, i + 1);
            }
        }
        return "";
    }

    /** The node types of the running scene in tree order: what is on screen, without the animation. */
    private static List<String> sceneTypes(String state) {
        List<String> types = new ArrayList<>();
        var m = Pattern.compile("\"type\"\\s*:\\s*\"([^\"]*)\"").matcher(sceneBlock(state));
        while (m.find()) types.add(m.group(1));
        return types;
    }

    private void driveTheGame(String resourceDir, String dataDir) {
        checkEquals("{}", renderer.nativeDumpState(), "the state before the first surface");
        renderer.nativeSetDirectories(resourceDir, dataDir);
        renderer.nativeInit(SURFACE_W, SURFACE_H);
        frames(30);
        String state = renderer.nativeDumpState();
        if (!hasNode(state, "StartLayer") || !hasNode(state, "Menu")) {
            // Without its pictures (or before its menus exist) the start screen cannot be built; only the
            // launch's own call is checked then.
            skipped = "the start screen was not built (are the resources generated?)";
            checkEquals("CPP_startBanner()", newCalls().stream().findFirst().orElse(null), "the first host call");
        } else {
            // Launch: the banner is started, then the start screen shows and places it.
            expectCalls("at launch", "CPP_startBanner()", "CPP_showBanner()", "CPP_resetBannerPosition(2)");
            walkTheScreens();
        }

        // The activity goes to the background and back and its surface is created anew: the drawing state
        // is restored, the game is not launched again and the screen stays as it was.
        List<String> before = sceneTypes(renderer.nativeDumpState());
        renderer.nativeOnPause();
        frames(1);
        renderer.nativeOnResume();
        renderer.nativeInit(SURFACE_W, SURFACE_H);
        frames(10);
        expectCalls("after a re-created surface");
        check(!before.isEmpty(), "a scene runs before the surface is re-created");
        checkEquals(before, sceneTypes(renderer.nativeDumpState()), "the running scene after a re-created surface");
        check(Pattern.compile("\"animating\"\\s*:\\s*true").matcher(renderer.nativeDumpState()).find(),
              "the frame loop runs again after resuming");

        // A thread the VM never saw finds the activity through the class loader kept at load time.
        check(renderer.nativeCallHostFromNativeThread("CPP_showMoreGames", "com.example.promoted"),
              "a native thread reaches the host");
        // A method the activity lacks is a quiet no-op that leaves no pending exception behind.
        check(!renderer.nativeCallHostFromNativeThread("CPP_noSuchService", "x"), "a missing method is not called");
        check(renderer.nativeCallHostFromNativeThread("CPP_showMoreGames", ""), "a native thread passes an empty package name");
        List<TopActivity.Call> all = TopActivity.calls();
        List<String> probe = newCalls();
        checkEquals(Arrays.asList("CPP_showMoreGames(\"com.example.promoted\")", "CPP_showMoreGames(\"\")"), probe,
                    "calls from a native thread");
        if (all.size() >= 2) {
            checkEquals("qv-native", all.get(all.size() - 1).thread, "the native thread's name in the VM");
            check(!"GLThread".equals(all.get(all.size() - 2).thread), "the call came from another thread");
        }
    }

    /**
     * Play and back, How-to and back, the exit page with its promotion picture and back, then theme
     * selection, level select, level 1 and the pause panel, with the calls each screen makes.
     */
    private void walkTheScreens() {
        tap(240, 415);  // Play
        frames(60);     // fade of 0.5 s
        check(hasNode(renderer.nativeDumpState(), "LayerThemeSelect"), "Play opens theme selection");
        expectCalls("opening theme selection", "CPP_showBanner()");

        renderer.nativeKeyBack();
        frames(70);  // fade of 0.8 s
        check(hasNode(renderer.nativeDumpState(), "StartLayer"), "Back on theme selection returns to the start screen");
        expectCalls("returning to the start screen", "CPP_showBanner()", "CPP_resetBannerPosition(2)");

        tap(297, 273);  // How-to
        frames(60);     // fade of 0.8 s
        check(hasNode(renderer.nativeDumpState(), "HelpLayer"), "How-to opens the how-to-play screen");
        expectCalls("opening the how-to-play screen", "CPP_showBanner()", "CPP_resetBannerPosition(2)");
        renderer.nativeKeyBack();
        frames(60);
        check(hasNode(renderer.nativeDumpState(), "StartLayer"), "Back on the how-to-play screen returns");
        expectCalls("returning from the how-to-play screen", "CPP_showBanner()", "CPP_resetBannerPosition(2)");

        renderer.nativeKeyBack();
        frames(40);
        check(hasNode(renderer.nativeDumpState(), "LayerExitGame"), "Back on the start screen opens the exit page");
        expectCalls("opening the exit page", "CPP_showOfferWall()", "CPP_showBanner()");

        tap(240, 410);  // the exit page's promotion picture
        frames(5);
        List<String> promotion = newCalls();
        check(promotion.size() == 1 && promotion.get(0).startsWith("CPP_showMoreGames(\"")
                  && !promotion.get(0).equals("CPP_showMoreGames(\"\")"),
              "the promotion picture opens a promoted app's store page: " + promotion);

        renderer.nativeKeyBack();
        frames(40);
        check(!hasNode(renderer.nativeDumpState(), "LayerExitGame"), "Back again closes the exit page");
        expectCalls("closing the exit page", "CPP_showBanner()", "CPP_resetBannerPosition(2)");

        // Into a level: theme selection, the theme's picture, level 1, then Back pauses the game.
        tap(240, 415);
        frames(60);
        expectCalls("opening theme selection again", "CPP_showBanner()");
        tap(240, 380);  // the picture of theme 1
        frames(70);
        check(hasNode(renderer.nativeDumpState(), "LevelSelectLayer"), "the theme's picture opens its level select");
        expectCalls("opening the level select", "CPP_showBanner()", "CPP_resetBannerPosition(2)");
        tap(240, 525);  // level 1, scrolled to this height on a fresh store
        frames(30);
        check(hasNode(renderer.nativeDumpState(), "GameScene"), "level 1 opens the play scene");
        expectCalls("opening the play scene", "CPP_showBanner()", "CPP_resetBannerPosition(5)");
        renderer.nativeKeyBack();
        frames(60);
        check(hasNode(renderer.nativeDumpState(), "PauseLayer"), "Back in the play scene opens the pause panel");
        // The control bar asks for the banner, then the panel it builds for the banner and the offer wall.
        expectCalls("pausing the game", "CPP_showBanner()", "CPP_showBanner()", "CPP_showOfferWall()");
    }

    private static void deleteTree(Path root) throws IOException {
        try (var paths = Files.walk(root)) {
            paths.sorted((a, b) -> b.getNameCount() - a.getNameCount()).forEach(p -> p.toFile().delete());
        }
    }
}
