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
import java.util.zip.DataFormatException;
import java.util.zip.Deflater;
import java.util.zip.Inflater;

/**
 * Checks the game's native library against a real VM: the configuration texts; then, on a drawing thread
 * with an OpenGL ES 2 context, the launch, the pictures drawn (against the software rasteriser's), a
 * re-created context, the frames real time brings, the sounds and the calls the screens make of the host
 * in their order, the store in the data folder, and a call from a native thread.
 *
 * Usage (through the Launcher): HostCheck LIBRARY CHECK_LIBRARY RESOURCE_DIR CONFIG_PROPERTIES [--sound=missing|partial]
 *
 * With --sound the check is a short one on a host whose sound class is missing or lacks methods (the
 * classes are compiled so): the game runs, each missing piece costs one log line, and nothing breaks.
 * With --switches-off the data folder holds a store with both sound switches off before the launch.
 * With --short the check is the launch, its picture, the tall phones, a nativeInit without a context, the
 * background and back and Play: what an emulated machine can afford.
 * With --levels the check is the player's levels through the host's clipboard and keyboard: Share copies
 * a level's code to the host's clipboard, Import takes a code from there, and a name typed through
 * nativeTypeText renames a level, with the keyboard asked for while the field is open.
 */
public final class HostCheck {
    private static final String MISSING = "ERROR:OOPS!empty";
    // The surface is not 480 x 800 but of the design's shape: the design fills it.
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
        if (args.length != 4 && !(args.length == 5 && args[4].matches("--sound=(missing|partial)|--switches-off|--short|--levels"))) {
            System.err.println("usage: HostCheck LIBRARY CHECK_LIBRARY RESOURCE_DIR CONFIG_PROPERTIES "
                               + "[--sound=missing|partial|--switches-off|--short|--levels]");
            return 2;
        }
        final String mode = args.length == 5 ? args[4] : "";
        HostCheck check = new HostCheck();
        // Loaded from a class of the app's own class loader: the natives bind to that loader. The check's
        // library comes second and uses the game's.
        System.load(Path.of(args[0]).toAbsolutePath().toString());
        System.load(Path.of(args[1]).toAbsolutePath().toString());
        try (InputStream in = new FileInputStream(args[3])) {
            check.config.load(in);
        }
        if (mode.isEmpty()) {
            check.checkConfigurationTexts();
            check.checkConfigurationFromManyThreads();
        }

        Path dataDir = Files.createTempDirectory("quorvantile-host");
        Throwable[] thrown = new Throwable[1];
        Thread gl = new Thread(() -> {
            try {
                if (mode.isEmpty())
                    check.driveTheGame(args[2], dataDir);
                else if (mode.equals("--short"))
                    check.shortCheck(args[2], dataDir);
                else if (mode.equals("--levels"))
                    check.shareImportAndRename(args[2], dataDir);
                else if (mode.equals("--switches-off"))
                    check.launchWithBothSwitchesStoredOff(args[2], dataDir);
                else
                    check.playWithSoundFallingShort(args[2], dataDir, mode.equals("--sound=partial"));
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

    private static final double FRAME_NANOS = 1e9 / 60;
    // Pictures of one frame by the GL renderer and by the rasteriser differ by rounding and filtering
    // only: a few levels on average, a little more in the busiest tile.
    private static final double SAME_PICTURE_MEAN = 3;
    private static final double SAME_PICTURE_TILE = 8;
    // A screen of the game is no flat colour.
    private static final double SOME_PICTURE_SPREAD = 20;
    // Two different screens.
    private static final double OTHER_PICTURE_MEAN = 20;

    private long nextRender = 0;

    /** One call of the drawing thread at the given rate (calls per second), sleeping to keep the rate. */
    private void renderAt(double hz) {
        long now = System.nanoTime();
        if (nextRender == 0 || now - nextRender > 1e9) nextRender = now;
        long wait = nextRender - now;
        if (wait > 0) {
            try {
                Thread.sleep(wait / 1_000_000, (int) (wait % 1_000_000));
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
        renderer.nativeRender();
        nextRender += (long) (1e9 / hz);
    }

    /** Renders at 60 Hz until the game has run n more frames (the game keeps time by the real clock). */
    private void frames(int n) {
        long target = CheckNatives.gameFrames() + n;
        for (int calls = 0; CheckNatives.gameFrames() < target && calls < 4 * n + 60; ++calls) renderAt(60);
        check(CheckNatives.gameFrames() >= target, "the game runs frames as the drawing thread calls it");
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

    private int seenSounds = 0;

    /** The sound calls since the last look. */
    private List<String> newSounds() {
        List<String> all = QuorvantileAudio.calls();
        List<String> out = new ArrayList<>(all.subList(seenSounds, all.size()));
        seenSounds = all.size();
        return out;
    }

    private void expectSounds(String when, String... expected) {
        checkEquals(Arrays.asList(expected), newSounds(), "sounds " + when);
    }

    private static boolean hasNode(String state, String type) {
        return Pattern.compile("\"type\"\\s*:\\s*\"" + Pattern.quote(type) + "\"").matcher(state).find();
    }

    private static boolean hasNode(String type) {
        return hasNode(CheckNatives.dumpState(), type);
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

    /**
     * The frame on the surface is what the rasteriser draws of the same draw list, every texture shown
     * included, and it is no flat colour. Returns the picture.
     */
    private byte[] checkPicture(String what) {
        byte[] drawn = CheckNatives.readPixels();
        byte[] expected = CheckNatives.rasterizeLastFrame();
        double mean = Pictures.meanDifference(drawn, expected);
        double tile = Pictures.worstTileDifference(drawn, expected, SURFACE_W, SURFACE_H);
        check(mean <= SAME_PICTURE_MEAN, what + ": the drawn frame against the rasteriser's, mean difference " + mean);
        check(tile <= SAME_PICTURE_TILE, what + ": the drawn frame against the rasteriser's, worst tile " + tile);
        check(Pictures.spread(drawn) > SOME_PICTURE_SPREAD, what + ": the frame shows a picture, not a flat colour");
        System.out.printf("picture of %s: %.2f levels from the rasteriser's on average, %.2f in the worst tile%n",
                          what, mean, tile);
        keepPicture(what, drawn, SURFACE_W, SURFACE_H);
        return drawn;
    }

    /** With QV_HOST_PICTURES=FOLDER set, each checked frame is written there as a PNG to look at. */
    private void keepPicture(String what, byte[] drawn, int width, int height) {
        String folder = System.getenv("QV_HOST_PICTURES");
        if (folder == null || folder.isEmpty()) return;
        Path file = Path.of(folder, what.replaceAll("[^A-Za-z0-9]+", "-") + ".png");
        try {
            Files.createDirectories(file.getParent());
            Pictures.writePng(drawn, width, height, file);
        } catch (IOException e) {
            fail("cannot write " + file + ": " + e);
        }
    }

    private void driveTheGame(String resourceDir, Path dataDir) throws IOException {
        if (!CheckNatives.makeContext(SURFACE_W, SURFACE_H)) {
            fail("no OpenGL ES 2 context on an offscreen surface (Mesa's surfaceless EGL platform)");
            return;
        }
        checkEquals("{}", CheckNatives.dumpState(), "the state before the first surface");
        renderer.nativeSetDirectories(resourceDir, dataDir.toString());
        launch();
        frames(30);
        if (!hasNode("StartLayer") || !hasNode("Menu")) {
            // Without its pictures (or before its menus exist) the start screen cannot be built; only the
            // launch's own call is checked then.
            skipped = "the start screen was not built (are the resources generated?)";
            checkEquals("CPP_startBanner()", newCalls().stream().findFirst().orElse(null), "the first host call");
            return;
        }
        // Launch: the banner is started, then the start screen shows and places it, with its music.
        expectCalls("at launch", "CPP_startBanner()", "CPP_showBanner()", "CPP_resetBannerPosition(2)");
        expectSounds("at launch", "playBackgroundMusic(sound/welcomebgsnd.mp3, true)");
        byte[] start = checkPicture("the start screen");
        // The surface shows the design at 1.5 times its size: the sharp pictures, as a window would choose.
        checkEquals(1L, logLinesWith("phone: a 720x1200 surface, the design at 720x1200, the sharp (2x) pictures"),
                    "the pictures chosen for the surface");

        checkNewContext(start);
        checkTallPhones();
        checkInitWithoutContext(start);
        checkLifecycleSounds();
        checkFramesFollowRealTime();
        walkTheScreens(start);
        switchTheSoundsOff(dataDir);
        intoALevelWithoutSound();

        // The activity goes to the background and back and its context is made anew while the pause
        // panel is up: the drawing state is restored, the game is not launched again, the screen stays
        // as it was, and with the music off nothing plays.
        List<String> before = sceneTypes(CheckNatives.dumpState());
        renderer.nativeOnPause();
        CheckNatives.dropContext();
        check(CheckNatives.makeContext(SURFACE_W, SURFACE_H), "a new context after the pause");
        renderer.nativeOnResume();
        renderer.nativeInit(SURFACE_W, SURFACE_H);
        checkEverythingUploaded("the pause panel");
        frames(10);
        expectCalls("after a re-created surface");
        expectSounds("leaving and coming back with the music off");
        checkEquals(before, sceneTypes(CheckNatives.dumpState()), "the running scene after a re-created surface");
        check(Pattern.compile("\"animating\"\\s*:\\s*true").matcher(CheckNatives.dumpState()).find(),
              "the frame loop runs again after resuming");
        checkPicture("the pause panel on a new context");

        checkNativeThreadCalls();
        checkCallsFromTheUiThread();
        CheckNatives.dropContext();
    }

    /**
     * A phone host forwards touches from its UI thread while the drawing thread renders: thousands of
     * them, with the Back key and pause and resume among them, while frames run. The game keeps running
     * and its frame loop is on again after the last resume (a ThreadSanitizer build reports any race).
     */
    private void checkCallsFromTheUiThread() {
        Thread ui = new Thread(() -> {
            for (int i = 0; i < 3000; ++i) {
                float x = px(20 + (i % 40)), y = py(20 + (i % 30));
                renderer.nativeTouchesMove(7, x, y);
                renderer.nativeTouchesCancel(7, x, y);
                if (i % 100 == 0) {
                    renderer.nativeOnPause();
                    renderer.nativeOnResume();
                }
                if (i % 1000 == 999) renderer.nativeKeyBack();
            }
        }, "main");
        ui.start();
        while (ui.isAlive()) renderAt(60);
        try {
            ui.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        frames(5);
        check(Pattern.compile("\"animating\"\\s*:\\s*true").matcher(CheckNatives.dumpState()).find(),
              "the frame loop runs after touches, Back and pause and resume from the UI thread");
    }

    /** Right after nativeInit on a new context, before any frame: every texture of the frame is there. */
    private void checkEverythingUploaded(String what) {
        int textures = CheckNatives.texturesOfTheFrame();
        check(textures > 0, what + " draws textures");
        checkEquals(0, CheckNatives.texturesMissing(), what + ": textures of " + textures + " missing from the new context");
    }

    /**
     * The context is lost and made anew on the start screen: before the next frame every texture the
     * screen shows is in the new context, and the same screen is drawn, with no host call and no sound.
     */
    private void checkNewContext(byte[] before) {
        List<String> scene = sceneTypes(CheckNatives.dumpState());
        CheckNatives.dropContext();
        check(CheckNatives.makeContext(SURFACE_W, SURFACE_H), "a second context");
        renderer.nativeInit(SURFACE_W, SURFACE_H);
        checkEverythingUploaded("the start screen");
        frames(1);
        byte[] after = checkPicture("the start screen on a new context");
        check(Pictures.meanDifference(before, after) <= SAME_PICTURE_MEAN,
              "the start screen looks as it did before the context was lost: " + Pictures.meanDifference(before, after));
        checkEquals(scene, sceneTypes(CheckNatives.dumpState()), "the running scene after a new context");
        expectCalls("after a new context");
        expectSounds("after a new context");

        // A host that calls nativeInit again on the same context (a size change) loses nothing either.
        renderer.nativeInit(SURFACE_W, SURFACE_H);
        checkEverythingUploaded("the start screen on the same context");
        frames(1);
        checkPicture("the start screen after nativeInit on the same context");
        expectCalls("after nativeInit on the same context");
    }

    // Tall phones and their system bars (status bar at the top, gesture bar at the bottom, pixels).
    private static final int[][] TALL_PHONES = {{1080, 2400, 96, 63}, {1440, 3120, 145, 84}};

    /**
     * On tall phones the design keeps its shape, as in the window: the picture is the window's picture at
     * the same size (the design fitted uniformly, the extra height the game's bands and rim), so bubbles
     * stay round. With the system bars reported the design sits between them, still in its shape, and
     * the bars cover only band. Ends back on the check's own surface.
     */
    private void checkTallPhones() {
        for (int[] phone : TALL_PHONES) {
            int w = phone[0], h = phone[1], top = phone[2], bottom = phone[3];
            String what = "a " + w + "x" + h + " phone";
            CheckNatives.dropContext();
            check(CheckNatives.makeContext(w, h), what + ": a context");
            renderer.nativeInit(w, h);
            frames(1);
            int[] rect = CheckNatives.designRect();
            checkEquals(Arrays.asList(0, (h - w * 800 / 480) / 2, w, w * 800 / 480),
                        Arrays.asList(rect[0], rect[1], rect[2], rect[3]), what + ": the design's place, as the window's");
            byte[] drawn = CheckNatives.readPixels();
            byte[] window = CheckNatives.windowPicture();
            double mean = Pictures.meanDifference(drawn, window);
            double tile = Pictures.worstTileDifference(drawn, window, w, h);
            check(mean <= SAME_PICTURE_MEAN, what + ": the phone's picture against the window's, mean difference " + mean);
            check(tile <= SAME_PICTURE_TILE, what + ": the phone's picture against the window's, worst tile " + tile);
            System.out.printf("picture of %s: %.2f levels from the window's on average, %.2f in the worst tile%n", what,
                              mean, tile);
            keepPicture(what, drawn, w, h);

            renderer.nativeSetInsets(0, top, 0, bottom);
            frames(1);
            rect = CheckNatives.designRect();
            check(rect[1] >= top && rect[1] + rect[3] <= h - bottom && rect[0] >= 0 && rect[0] + rect[2] <= w,
                  what + ": the design between the bars: " + Arrays.toString(rect));
            check(Math.abs(rect[2] * 800 - rect[3] * 480) <= 800, what + ": the design in its shape between the bars: "
                                                                       + Arrays.toString(rect));
            byte[] barred = CheckNatives.readPixels();
            check(Pictures.isFlat(barred, 0, w * top) && Pictures.isFlat(barred, (h - bottom) * w, h * w)
                      && barred[0] == drawn[0] && barred[1] == drawn[1] && barred[2] == drawn[2],
                  what + ": under the bars only the band's colour");
            keepPicture(what + " with its bars", barred, w, h);
            renderer.nativeSetInsets(0, 0, 0, 0);
        }
        CheckNatives.dropContext();
        check(CheckNatives.makeContext(SURFACE_W, SURFACE_H), "the check's surface again");
        renderer.nativeInit(SURFACE_W, SURFACE_H);
        frames(1);
        expectCalls("on tall phones");
        expectSounds("on tall phones");
    }

    /**
     * A nativeInit with no context current cannot build the shaders; the next nativeInit with a context
     * builds them and the game draws again.
     */
    private void checkInitWithoutContext(byte[] start) {
        CheckNatives.dropContext();
        renderer.nativeInit(SURFACE_W, SURFACE_H);
        renderer.nativeRender();
        check(CheckNatives.makeContext(SURFACE_W, SURFACE_H), "a context after a nativeInit without one");
        renderer.nativeInit(SURFACE_W, SURFACE_H);
        checkEverythingUploaded("the start screen after a nativeInit without a context");
        frames(1);
        byte[] after = checkPicture("the start screen after a nativeInit without a context");
        check(Pictures.meanDifference(start, after) <= SAME_PICTURE_MEAN,
              "the start screen is drawn again after a nativeInit without a context");
        expectCalls("after a nativeInit without a context");
        expectSounds("after a nativeInit without a context");
    }

    /** Leaving the foreground pauses the music and coming back resumes it (the music switch is on). */
    private void checkLifecycleSounds() {
        renderer.nativeOnPause();
        expectSounds("going to the background", "pauseBackgroundMusic()");
        renderer.nativeOnResume();
        expectSounds("coming back", "resumeBackgroundMusic()");
        frames(2);
        expectCalls("going to the background and back");
    }

    /**
     * The game keeps its speed whatever the screen's rate: at 30 Hz for two seconds it runs about 120
     * frames, two a call; at 120 Hz for one second about 60, one every other call. Every call draws one
     * picture (the last frame it ran, or the last one again). The frames a stall of the machine costs (no
     * more than four are run at once) are allowed for.
     */
    private void checkFramesFollowRealTime() {
        checkRate(30, 2.0, 2.0);
        checkRate(120, 1.0, 0.5);
    }

    private void checkRate(double hz, double seconds, double framesPerCall) {
        nextRender = 0;
        renderAt(hz);
        long firstFrames = CheckNatives.gameFrames();
        long firstPictures = CheckNatives.picturesDrawn();
        long first = System.nanoTime(), previous = first;
        double stalled = 0;  // frames the pacing may drop after a late call
        int calls = 0;
        while (System.nanoTime() - first < (long) (seconds * 1e9)) {
            renderAt(hz);
            long now = System.nanoTime();
            stalled += Math.max(0, (now - previous) / FRAME_NANOS - 4);
            previous = now;
            ++calls;
        }
        long ran = CheckNatives.gameFrames() - firstFrames;
        double expected = (previous - first) / FRAME_NANOS - stalled;
        String rate = "at " + (int) hz + " Hz";
        System.out.printf("rendering %s: %d game frames in %.3f s over %d calls (%.1f frames lost to stalls)%n", rate, ran,
                          (previous - first) / 1e9, calls, stalled);
        check(Math.abs(ran - expected) <= 4, "frames run " + rate + " over " + (previous - first) / 1e9 + " s: " + ran
                                                 + ", expected about " + Math.round(expected));
        check(calls >= hz * seconds * 0.8 && Math.abs(ran - framesPerCall * calls) <= 4 + stalled,
              "about " + framesPerCall + " frames a call " + rate + ": " + ran + " frames in " + calls + " calls");
        checkEquals((long) calls, CheckNatives.picturesDrawn() - firstPictures, "pictures drawn in " + calls + " calls " + rate);
    }

    /**
     * Play and back, How-to and back, the exit page with its promotion picture and back, with the calls
     * each screen makes.
     */
    private void walkTheScreens(byte[] startPicture) {
        tap(240, 415);  // Play
        frames(60);     // fade of 0.5 s
        check(hasNode("LayerThemeSelect"), "Play opens theme selection");
        expectCalls("opening theme selection", "CPP_showBanner()");
        expectSounds("tapping Play", "playEffect(sound/buttonsnd.mp3)");
        byte[] themes = checkPicture("theme selection");
        check(Pictures.meanDifference(themes, startPicture) > OTHER_PICTURE_MEAN,
              "theme selection is drawn instead of the start screen");

        renderer.nativeKeyBack();
        frames(70);  // fade of 0.8 s
        check(hasNode("StartLayer"), "Back on theme selection returns to the start screen");
        expectCalls("returning to the start screen", "CPP_showBanner()", "CPP_resetBannerPosition(2)");

        tap(297, 273);  // How-to
        frames(60);     // fade of 0.8 s
        check(hasNode("HelpLayer"), "How-to opens the how-to-play screen");
        expectCalls("opening the how-to-play screen", "CPP_showBanner()", "CPP_resetBannerPosition(2)");
        renderer.nativeKeyBack();
        frames(60);
        check(hasNode("StartLayer"), "Back on the how-to-play screen returns");
        expectCalls("returning from the how-to-play screen", "CPP_showBanner()", "CPP_resetBannerPosition(2)");

        renderer.nativeKeyBack();
        frames(40);
        check(hasNode("LayerExitGame"), "Back on the start screen opens the exit page");
        expectCalls("opening the exit page", "CPP_showOfferWall()", "CPP_showBanner()");

        tap(240, 410);  // the exit page's promotion picture
        frames(5);
        List<String> promotion = newCalls();
        check(promotion.size() == 1 && promotion.get(0).startsWith("CPP_showMoreGames(\"")
                  && !promotion.get(0).equals("CPP_showMoreGames(\"\")"),
              "the promotion picture opens a promoted app's store page: " + promotion);

        renderer.nativeKeyBack();
        frames(40);
        check(!hasNode("LayerExitGame"), "Back again closes the exit page");
        expectCalls("closing the exit page", "CPP_showBanner()", "CPP_resetBannerPosition(2)");
        newSounds();
    }

    /**
     * The start screen's two switches turned off: the click of the first is the last sound, and both are
     * in the store file of the data folder the host named.
     */
    private void switchTheSoundsOff(Path dataDir) throws IOException {
        tap(69, 336);   // the sound switch
        frames(2);
        tap(182, 276);  // the music switch
        frames(2);
        expectSounds("switching the sounds off", "playEffect(sound/buttonsnd.mp3)", "pauseBackgroundMusic()");
        Path store = dataDir.resolve("quorvantile.store");
        check(Files.isRegularFile(store), "the store is in the data folder the host named");
        if (Files.isRegularFile(store)) {
            String text = Files.readString(store);
            check(Pattern.compile("(?m)^bool \\S+ false$").matcher(text).results().count() >= 2,
                  "both switches are stored off: " + text);
        }
    }

    /**
     * With both switches off: going to the background and back, theme selection, level select, level 1,
     * a shot and the pause panel play nothing (stopping the music is allowed).
     */
    private void intoALevelWithoutSound() {
        renderer.nativeOnPause();
        renderer.nativeOnResume();
        frames(2);
        tap(240, 415);
        frames(60);
        expectCalls("opening theme selection again", "CPP_showBanner()");
        tap(240, 380);  // the picture of theme 1
        frames(70);
        check(hasNode("LevelSelectLayer"), "the theme's picture opens its level select");
        expectCalls("opening the level select", "CPP_showBanner()", "CPP_resetBannerPosition(2)");
        tap(240, 525);  // level 1, scrolled to this height on a fresh store
        frames(30);
        check(hasNode("GameScene"), "level 1 opens the play scene");
        expectCalls("opening the play scene", "CPP_showBanner()", "CPP_resetBannerPosition(5)");
        tap(240, 600);  // a shot
        frames(60);
        renderer.nativeKeyBack();
        frames(60);
        check(hasNode("PauseLayer"), "Back in the play scene opens the pause panel");
        // The control bar asks for the banner, then the panel it builds for the banner and the offer wall.
        expectCalls("pausing the game", "CPP_showBanner()", "CPP_showBanner()", "CPP_showOfferWall()");
        List<String> played = newSounds();
        check(played.stream().noneMatch(c -> c.startsWith("play") || c.startsWith("resume")),
              "nothing plays with both switches off: " + played);
    }

    /** How many lines of the game's log hold `text`. */
    private static long logLinesWith(String text) {
        return Pattern.compile(Pattern.quote(text)).matcher(CheckNatives.dumpState()).results().count();
    }

    private static final String SOUND_CLASS = "com/pellomirca/quorvantile/QuorvantileAudio";

    /**
     * Makes a GL context, names the folders and launches the game on it, then runs half a second: true when
     * the start screen stands (false with the reason noted: no context fails, no start screen skips).
     */
    private boolean launchOnNewSurface(String resourceDir, Path dataDir) {
        if (!CheckNatives.makeContext(SURFACE_W, SURFACE_H)) {
            fail("no OpenGL ES 2 context on an offscreen surface (Mesa's surfaceless EGL platform)");
            return false;
        }
        renderer.nativeSetDirectories(resourceDir, dataDir.toString());
        launch();
        frames(30);
        if (!hasNode("StartLayer")) {
            skipped = "the start screen was not built (are the resources generated?)";
            return false;
        }
        return true;
    }

    /**
     * The short check: the launch and its picture, the design's shape on tall phones, a nativeInit without
     * a context, the background and back, and Play.
     */
    private void shortCheck(String resourceDir, Path dataDir) {
        if (!launchOnNewSurface(resourceDir, dataDir)) return;
        newCalls();
        newSounds();
        byte[] start = checkPicture("the start screen, short check");
        checkTallPhones();
        checkInitWithoutContext(start);
        renderer.nativeOnPause();
        renderer.nativeOnResume();
        frames(2);
        tap(240, 415);  // Play
        frames(60);
        check(hasNode("LayerThemeSelect"), "Play opens theme selection, short check");
        CheckNatives.dropContext();
    }

    /**
     * The host's sound class is missing, or has only playBackgroundMusic and pauseBackgroundMusic (and a
     * playEffect that returns nothing): the game launches, draws, takes Play with its click, goes to the
     * background and back; the missing class is one log line, each missing method one, however often
     * the game asks; the methods that are there are called.
     */
    private void playWithSoundFallingShort(String resourceDir, Path dataDir, boolean partial) {
        if (!launchOnNewSurface(resourceDir, dataDir)) return;
        byte[] start = checkPicture("the start screen, sound falling short");
        for (int round = 0; round < 2; ++round) {
            renderer.nativeOnPause();
            renderer.nativeOnResume();
            frames(2);
        }
        tap(240, 415);  // Play, with its click
        frames(60);
        check(hasNode("LayerThemeSelect"), "Play opens theme selection, sound falling short");
        check(Pictures.meanDifference(checkPicture("theme selection, sound falling short"), start) > OTHER_PICTURE_MEAN,
              "theme selection is drawn, sound falling short");
        if (!partial) {
            checkEquals(1L, logLinesWith("sound: the host has no class " + SOUND_CLASS), "log lines for the missing sound class");
            checkEquals(0L, logLinesWith("has no static method"), "log lines for methods of a class that is not there");
        } else {
            checkEquals(0L, logLinesWith("sound: the host has no class"), "log lines for a missing sound class");
            for (String m : new String[] {"stopBackgroundMusic()V", "resumeBackgroundMusic()V",
                                          "playEffect(Ljava/lang/String;)I", "stopAllEffects()V",
                                          "preloadEffect(Ljava/lang/String;)V"})
                checkEquals(1L, logLinesWith(SOUND_CLASS + " has no static method " + m), "log lines for the missing " + m);
            checkEquals(5L, logLinesWith("has no static method"), "log lines for missing sound methods");
            checkEquals(Arrays.asList("playBackgroundMusic(sound/welcomebgsnd.mp3, true)", "pauseBackgroundMusic()",
                                      "pauseBackgroundMusic()"),
                        newSounds(), "the sound calls the partial class has");
        }
        CheckNatives.dropContext();
    }

    /**
     * The data folder the host names holds a store with both switches off before the first surface: the
     * game reads it from there, and from launch on through Play, the background and back, nothing plays
     * (the start screen only keeps the music paused).
     */
    private void launchWithBothSwitchesStoredOff(String resourceDir, Path dataDir) throws IOException {
        Files.writeString(dataDir.resolve("quorvantile.store"),
                          "quorvantile-store 1\nbool fdawef false\nbool fwqewe false\nend 2\n");
        if (!launchOnNewSurface(resourceDir, dataDir)) return;
        String state = CheckNatives.dumpState();
        check(Pattern.compile("\"fdawef\"\\s*:\\s*false").matcher(state).find()
                  && Pattern.compile("\"fwqewe\"\\s*:\\s*false").matcher(state).find(),
              "the store was read from the data folder the host named");
        checkPicture("the start screen with the switches off");
        renderer.nativeOnPause();
        renderer.nativeOnResume();
        frames(2);
        tap(240, 415);  // Play
        frames(60);
        check(hasNode("LayerThemeSelect"), "Play opens theme selection with the switches off");
        List<String> played = newSounds();
        checkEquals(Arrays.asList("pauseBackgroundMusic()"), played, "sounds from launch to theme selection, switches off");
        CheckNatives.dropContext();
    }

    // ----- the player's levels through the host's clipboard and keyboard

    private static final String FIRST_ROWS = "222222222\n111111110\n";
    private static final String IMPORTED_ROWS = "333333333\n044444440\n";

    /** A level code as the game writes one: Q1- and the rows, zlib-compressed, in base64url without padding. */
    private static String levelCode(String rows) {
        Deflater deflater = new Deflater();
        deflater.setInput(rows.getBytes(StandardCharsets.UTF_8));
        deflater.finish();
        byte[] buffer = new byte[256];
        int n = deflater.deflate(buffer);
        deflater.end();
        return "Q1-" + Base64.getUrlEncoder().withoutPadding().encodeToString(Arrays.copyOf(buffer, n));
    }

    /** The rows a level code holds, or null when it is no level code. */
    private static String rowsOf(String code) {
        if (code == null || !code.startsWith("Q1-")) return null;
        try {
            Inflater inflater = new Inflater();
            inflater.setInput(Base64.getUrlDecoder().decode(code.substring(3)));
            byte[] buffer = new byte[256];
            int n = inflater.inflate(buffer);
            boolean whole = inflater.finished();
            inflater.end();
            return whole ? new String(buffer, 0, n, StandardCharsets.UTF_8) : null;
        } catch (IllegalArgumentException | DataFormatException e) {
            return null;
        }
    }

    private int seenTextCalls = 0;

    /** The host's keyboard and copy calls since the last look. */
    private List<String> newTextCalls() {
        List<String> all = QuorvantileText.calls();
        List<String> out = new ArrayList<>(all.subList(seenTextCalls, all.size()));
        seenTextCalls = all.size();
        return out;
    }

    /** A swipe from right to left at design height y: theme selection turns to its next page. */
    private void swipeLeft(float y) {
        renderer.nativeTouchesBegin(0, px(300), py(y));
        frames(1);
        renderer.nativeTouchesMove(0, px(200), py(y));
        frames(1);
        renderer.nativeTouchesEnd(0, px(200), py(y));
        frames(60);
    }

    /** Typing from the host's UI thread, which never waits for a frame; the frames after it take it in. */
    private void typeFromTheUiThread(String text) throws InterruptedException {
        Thread ui = new Thread(() -> renderer.nativeTypeText(text), "main");
        ui.start();
        ui.join();
        frames(3);
    }

    private static List<String> levelFiles(Path dataDir) throws IOException {
        List<String> names = new ArrayList<>();
        Path folder = dataDir.resolve("levels");
        if (!Files.isDirectory(folder)) return names;
        try (var files = Files.list(folder)) {
            files.forEach(f -> names.add(f.getFileName().toString()));
        }
        names.sort(null);
        return names;
    }

    /**
     * My levels on the phone: a level in the data folder the host named is on the list; Share puts its
     * code on the host's clipboard; Import takes another code from there and saves it; choosing a level
     * again opens a field, the host is asked for its keyboard, and what it types (from its UI thread, with
     * Backspace and Enter) renames the level; the keyboard is let go when the field closes.
     */
    private void shareImportAndRename(String resourceDir, Path dataDir) throws IOException, InterruptedException {
        Files.createDirectories(dataDir.resolve("levels"));
        Files.writeString(dataDir.resolve("levels/First.txt"), "name: First\n" + FIRST_ROWS);
        if (!launchOnNewSurface(resourceDir, dataDir)) return;
        renderer.nativeTypeText("ignored");  // no field open: nothing happens
        frames(2);
        checkEquals(Arrays.asList(), newTextCalls(), "host text calls before a field opens");

        tap(240, 415);  // Play
        frames(60);
        for (int page = 1; page <= 3; ++page) swipeLeft(400);
        tap(240, 400);  // the page of the player's levels
        frames(90);
        if (!hasNode("MyLevelsLayer")) {
            fail("the page after the worlds opens My levels");
            CheckNatives.dropContext();
            return;
        }
        checkPicture("my levels");

        tap(240, 640);  // the first row: First
        frames(3);
        tap(88, 152);  // Share
        frames(3);
        String shared = QuorvantileText.clipboard();
        checkEquals(FIRST_ROWS, rowsOf(shared), "the rows of the code Share put on the host's clipboard (" + shared + ")");
        checkEquals(Arrays.asList("copyText(" + shared + ")"), newTextCalls(), "host text calls of Share");
        check(CheckNatives.dumpState().contains("Copied to the clipboard"), "Share says the code was copied");

        QuorvantileText.setClipboard("  " + levelCode(IMPORTED_ROWS) + "\n");  // copied elsewhere, with blanks
        tap(392, 152);  // Import
        frames(3);
        checkEquals(Arrays.asList("First.txt", "Imported 1.txt"), levelFiles(dataDir), "the level files after Import");
        if (Files.isRegularFile(dataDir.resolve("levels/Imported 1.txt")))
            check(Files.readString(dataDir.resolve("levels/Imported 1.txt")).endsWith(IMPORTED_ROWS),
                  "Import saved the rows of the code on the host's clipboard");
        checkEquals(Arrays.asList(), newTextCalls(), "host text calls of Import (no typing asked for)");

        tap(240, 640);  // First: chosen
        frames(3);
        tap(240, 640);  // again: a new name
        frames(3);
        checkEquals(Arrays.asList("showKeyboard(true)"), newTextCalls(), "the keyboard asked for by the open field");
        typeFromTheUiThread("\b\b\b\b\bMine!\u0001");
        check(CheckNatives.dumpState().contains("Mine!_"), "the field shows what was typed, the control character dropped");
        checkPicture("a new name typed");
        typeFromTheUiThread("\b\n");
        checkEquals(Arrays.asList("showKeyboard(false)"), newTextCalls(), "the keyboard let go when the field closed");
        checkEquals(Arrays.asList("Imported 1.txt", "Mine.txt"), levelFiles(dataDir), "the level files after renaming");
        if (Files.isRegularFile(dataDir.resolve("levels/Mine.txt")))
            checkEquals("name: Mine\n" + FIRST_ROWS, Files.readString(dataDir.resolve("levels/Mine.txt")),
                        "the renamed level's file");
        CheckNatives.dropContext();
    }

    // Smaller than any sprite sheet: a picture loaded before the device's limit is read is refused.
    private static final int UNREAD_LIMIT = 64;

    /**
     * The first nativeInit launches the game. Until then the pictures are held to a side smaller than
     * every sheet, standing for a limit not read yet: the launch reads the device's own before it loads a
     * picture, so every sheet loads.
     */
    private void launch() {
        CheckNatives.holdPicturesTo(UNREAD_LIMIT);
        renderer.nativeInit(SURFACE_W, SURFACE_H);
        check(CheckNatives.largestPictureSide() > UNREAD_LIMIT,
              "the device's texture limit is read at the launch: " + CheckNatives.largestPictureSide());
    }

    /** Host calls from a thread the VM never saw. */
    private void checkNativeThreadCalls() {
        // It finds the activity through the class loader kept at load time.
        check(CheckNatives.callHostFromNativeThread("CPP_showMoreGames", "com.example.promoted"),
              "a native thread reaches the host");
        // A method the activity lacks is a quiet no-op that leaves no pending exception behind.
        check(!CheckNatives.callHostFromNativeThread("CPP_noSuchService", "x"), "a missing method is not called");
        check(CheckNatives.callHostFromNativeThread("CPP_showMoreGames", ""), "a native thread passes an empty package name");
        List<TopActivity.Call> all = TopActivity.calls();
        List<String> probe = newCalls();
        checkEquals(Arrays.asList("CPP_showMoreGames(\"com.example.promoted\")", "CPP_showMoreGames(\"\")"), probe,
                    "calls from a native thread");
        if (all.size() >= 2) {
            checkEquals("qv-native", all.get(all.size() - 1).thread, "the native thread's name in the VM");
            check(!"GLThread".equals(all.get(all.size() - 2).thread), "the call came from another thread");
        }
    }

    private static void deleteTree(Path root) throws IOException {
        try (var paths = Files.walk(root)) {
            paths.sorted((a, b) -> b.getNameCount() - a.getNameCount()).forEach(p -> p.toFile().delete());
        }
    }
}
