// The browser build in headless chromium, driven like a player would drive it.
//
//   node tests/web/web_test.mjs BUILD_DIR [--out DIR]
//
// BUILD_DIR holds index.html and quorvantile.js/.wasm/.data (tools/web.sh builds it). The page is served
// by web/serve.py on 127.0.0.1 and opened in Debian's chromium (headless, a fresh profile, WebGL on the
// software renderer, so the page draws with the game's own rasteriser on a 2D canvas). Checks, in order:
//
//   1. the page: title and icon, the way of drawing it chose (the 2D canvas, WebGL being software
//      here), the canvas covering the design's rectangle (the bands are the page's), its pixels shown one
//      to one, no scroll bars;
//   2. the start screen as the page shows it equals the software rasteriser's picture of the same frame
//      (the game frozen on it; byte for byte on the 2D canvas), and the Play button's green sits where
//      the button belongs;
//   3. sound: every sound file decodes; nothing plays before the first gesture, the title music does
//      after it; a hidden page pauses it and a visible one resumes it;
//   4. in a window of another shape (the design kept in shape between bands), the music toggle switches music
//      off, a click on Play reaches theme selection, a tap on the first theme its level select, a finger's
//      tap on level 1 the play scene, and a shot changes the field;
//   5. after a reload the stored progress is back and the start screen shows music off;
//   6. the browser's back navigation and Escape are the Back key (they close the settings panel); the
//      start screen has no More and its Back key opens no exit page (a page cannot close itself);
//   7. a page opened on a level (?level=3) whose packed pause-screen sheet was damaged shows that
//      level and logs the damage in one line;
//   8. on a phone (390 x 844 CSS pixels, device pixel ratio 3, touch): the canvas's backing store is
//      1170 wide and covers the design's rectangle one to one, only the sharp data package is fetched, the manifest (name, 192 and 512 pixel icons,
//      portrait, standalone, theme colour) and the service worker are registered, the first tap asks for
//      fullscreen; a deploy half done (the new page and worker, the old program) is refused and the old
//      build plays on, and once whole the new build is taken up and shown at the start after (the old
//      cache goes); later starts with a server answering 404, 500 or 503 to everything start from the cache;
//      then, with the server stopped and the browser offline, a second start of the same profile loads
//      level 1 from the service worker's cache and plays a shot.
//
//   9. the picture keeps its shape at 1280 x 800 and 390 x 844: the design's rectangle as shown equals
//      the rasteriser's picture of the same frame at that size, on the start screen and in a level,
//      the bands around it are one dark colour (not black) and a click in a band reaches nothing;
//      in play a frame draws only what changed, and one in which nothing did draws nothing;
//      ?stretch=1 stretches it over the whole window again; Left held and Space aim and fire in a level,
//      the wheel scrolls the level list; the console stays quiet, and ?debug=1 prints the debug lines;
//  10. two tabs on one store: what one tab stores comes into the other through the storage event, and the
//      other's next save keeps it (progress keys keep the higher value);
//  11. WebGL (?renderer=gl): the canvas placed as before, the start screen as WebGL drew it against the
//      rasteriser, Play, a theme and a level reached through their transitions, the level's picture, its
//      frames drawing only what changed and a shot; ?renderer=cpu draws on the 2D canvas, and an unknown
//      ?renderer= says so in one warning and lets the page choose.
//
// The page's state comes from the game's own automation dump (Module._qv_stateJson()). --out keeps the
// screenshots (the page's frame, the rasteriser's frame, the play scene after the shot, the phone's start
// screen and its offline level 1).
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

import { chromium } from "playwright-core";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(HERE, "..", "..");
const DESIGN = { width: 480, height: 800 };
const CHROMIUM = process.env.QV_CHROMIUM || "/usr/bin/chromium";

// ----- small helpers

function fail(message) {
  throw new Error(message);
}

function check(condition, message) {
  if (!condition) fail(message);
  console.log(`ok - ${message}`);
}

function parseArgs(argv) {
  const args = { build: null, out: null };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === "--out") args.out = argv[++i];
    else if (!args.build) args.build = argv[i];
    else fail(`unexpected argument '${argv[i]}'`);
  }
  if (!args.build) fail("usage: node tests/web/web_test.mjs BUILD_DIR [--out DIR]");
  for (const f of ["index.html", "sw.js", "quorvantile.js", "quorvantile.wasm", "data-1x.data", "data-2x.data", "icon.png"])
    if (!fs.existsSync(path.join(args.build, f))) fail(`${args.build}/${f} is missing: build with tools/web.sh`);
  return args;
}

// Starts web/serve.py on a free port; resolves with {url, stop}.
function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(ROOT, "web", "serve.py"), folder, "--port", "0", "--quiet"], {
      stdio: ["ignore", "pipe", "inherit"],
    });
    const timer = setTimeout(() => reject(new Error("the server did not print its address")), 10000);
    server.on("exit", (code) => reject(new Error(`the server ended (status ${code})`)));
    server.stdout.on("data", (data) => {
      const m = /http:\/\/\S+/.exec(String(data));
      if (!m) return;
      clearTimeout(timer);
      const stopped = new Promise((r) => server.on("exit", r));
      resolve({ url: m[0], stop: () => server.kill(), stopped });
    });
  });
}

// The game's state dump.
async function state(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._qv_stateJson())));
}

// The type of the screen shown: the running scene's layer (the play scene is shown as a scene itself).
function screenType(s) {
  if (!s.scene) return null;
  if (s.scene.type === "Scene" && s.scene.children.length > 0) return s.scene.children[0].type;
  return s.scene.type;
}

// Polls the state until `predicate` holds; returns that state.
async function waitForState(page, predicate, what, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await state(page);
    if (predicate(last)) return last;
    await page.waitForTimeout(50);
  }
  fail(`timed out waiting for ${what} (screen ${last && screenType(last)}, frame ${last && last.frame})`);
}

async function waitForScreen(page, type) {
  return waitForState(page, (s) => screenType(s) === type && !s.director.transitioning, `the ${type} screen`);
}

// The design's rectangle in a viewport, as the game fits it: one scale, the largest whole-pixel size,
// centred (or, stretched, the whole viewport).
function designRect(v, stretch = false) {
  if (stretch) return { x: 0, y: 0, width: v.width, height: v.height };
  const k = Math.min(v.width / DESIGN.width, v.height / DESIGN.height);
  const width = Math.max(1, Math.min(v.width, Math.round(DESIGN.width * k)));
  const height = Math.max(1, Math.min(v.height, Math.round(DESIGN.height * k)));
  return { x: Math.floor((v.width - width) / 2), y: Math.floor((v.height - height) / 2), width, height };
}

// A design point (origin lower left) on the page.
function designToPage(v, x, y, stretch = false) {
  const r = designRect(v, stretch);
  return [r.x + (x / DESIGN.width) * r.width, r.y + (1 - y / DESIGN.height) * r.height];
}

// A click at a design point in a viewport of any size.
async function clickDesign(page, x, y, stretch = false) {
  await page.mouse.click(...designToPage(page.viewportSize(), x, y, stretch));
}

// The same with a finger (touch events).
async function tapDesign(page, x, y) {
  await page.touchscreen.tap(...designToPage(page.viewportSize(), x, y));
}

function findNodes(node, test, out = [], ancestorsVisible = true) {
  const visible = ancestorsVisible && node.visible;
  if (test(node)) out.push({ node, visible });
  for (const c of node.children) findNodes(c, test, out, visible);
  return out;
}

// Whether the picture `image` is shown (it and every ancestor visible) somewhere on the screen.
function showsImage(s, image) {
  return findNodes(s.scene, (n) => n.image === image).some((f) => f.visible);
}

async function openGame(context, url) {
  const page = context.pages()[0] || (await context.newPage());
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
  });
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.game, null, { timeout: 60000 });
  const outcome = await page.evaluate(() => document.documentElement.dataset.game);
  if (outcome !== "running") fail(`the game did not start (${outcome}): ${errors.join("; ")}`);
  return { page, errors };
}

// ----- the checks

async function checkPage(page, url) {
  check((await page.title()) === "Quorvantile", "the page is titled Quorvantile");
  check((await drawingOf(page)) === "canvas",
        "WebGL being software here, the page draws with the game's own rasteriser on a 2D canvas");
  const icon = await page.evaluate(() => document.querySelector('link[rel="icon"]')?.getAttribute("href"));
  const iconResponse = icon ? await page.request.get(new URL(icon, url).href) : null;
  check(iconResponse && iconResponse.ok() && (iconResponse.headers()["content-type"] || "").startsWith("image/png"),
        "the page has its icon");
  const box = await page.evaluate(() => {
    const e = document.documentElement;
    return {
      innerWidth,
      scrollWidth: e.scrollWidth, scrollHeight: e.scrollHeight, clientWidth: e.clientWidth, clientHeight: e.clientHeight,
      loadingHidden: getComputedStyle(document.getElementById("loading")).display === "none",
    };
  });
  checkCanvasBox(await canvasBox(page), "the page");
  check(box.scrollWidth <= box.clientWidth && box.scrollHeight <= box.clientHeight && box.clientWidth === box.innerWidth,
        "the page has no scroll bars");
  check(box.loadingHidden, "the progress bar is gone once the game runs");
}

// The page's way of drawing: "canvas" (the game's own rasteriser on a 2D canvas) or "gl".
function drawingOf(page) {
  return page.evaluate(() => document.documentElement.dataset.drawing);
}

// The canvas's box on the page and its drawing buffer.
function canvasBox(page) {
  return page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, bufferWidth: c.width, bufferHeight: c.height,
             ratio: devicePixelRatio, innerWidth, innerHeight };
  });
}

// The canvas covers the design's rectangle and its rim (the bands beyond are the page's background), on
// whole device pixels, and its drawing buffer has exactly the pixels it covers (none resampled).
function checkCanvasBox(b, what) {
  const k = b.ratio, rim = 2;
  const device = { width: Math.round(b.innerWidth * k), height: Math.round(b.innerHeight * k) };
  const r = designRect(device);
  const [x0, y0, x1, y1] = [b.left, b.top, b.right, b.bottom].map((v) => v * k);
  const whole = [x0, y0, x1, y1].every((v) => Math.abs(v - Math.round(v)) < 0.02);
  check(whole && b.bufferWidth === Math.round(x1 - x0) && b.bufferHeight === Math.round(y1 - y0),
        `${what}: the canvas's ${b.bufferWidth} x ${b.bufferHeight} pixels are shown one to one`);
  const covers = x0 <= Math.max(0, r.x - rim) && y0 <= Math.max(0, r.y - rim) &&
                 x1 >= Math.min(device.width, r.x + r.width + rim) && y1 >= Math.min(device.height, r.y + r.height + rim);
  const banded = r.width < device.width || r.height < device.height;
  check(covers && x0 >= 0 && y0 >= 0 && x1 <= device.width && y1 <= device.height &&
        (!banded || (x1 - x0) * (y1 - y0) < device.width * device.height),
        `${what}: the canvas covers the design's rectangle and its rim, not the bands`);
}

// Compares the frozen frame as the page shows it (a screenshot) with the software rasteriser's picture of
// the same draw list (on the 2D canvas they are the very same bytes), and looks at the Play button.
async function checkStartScreenPixels(page, out, name = "start") {
  const drawing = await drawingOf(page);
  await waitForScreen(page, "StartLayer");
  await waitForState(page, (s) => s.frame >= 30, "30 frames of the start screen");
  await page.evaluate(() => Module._qv_setFrozen(1));
  await page.waitForTimeout(100);  // a frame already under way is presented
  const v = page.viewportSize();
  const shot = await page.screenshot({ type: "png" });
  const result = await page.evaluate(async ({ png, width, height }) => {
    const img = new Image();
    img.src = "data:image/png;base64," + png;
    await img.decode();
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const g = canvas.getContext("2d");
    g.drawImage(img, 0, 0);
    const gl = g.getImageData(0, 0, width, height).data;
    const ptr = Module._qv_rasterize(width, height);
    if (!ptr) return null;
    const raster = Module.HEAPU8.slice(ptr, ptr + width * height * 4);
    let total = 0;
    let far = 0;
    let worst = 0;
    for (let i = 0; i < width * height; ++i) {
      let d = 0;
      for (let c = 0; c < 3; ++c) d = Math.max(d, Math.abs(gl[i * 4 + c] - raster[i * 4 + c]));
      total += d;
      worst = Math.max(worst, d);
      if (d > 48) ++far;
    }
    const at = (data, x, y) => {
      const i = ((height - 1 - Math.round(y)) * width + Math.round(x)) * 4;  // design y runs up
      return [data[i], data[i + 1], data[i + 2]];
    };
    const rasterImage = new ImageData(new Uint8ClampedArray(raster), width, height);
    g.putImageData(rasterImage, 0, 0);
    return {
      meanDifference: total / (width * height),
      farFraction: far / (width * height),
      worst,
      // Points of the Play button's green body, left and right of its label, and one outside it.
      glPlay: [at(gl, 160, 415), at(gl, 320, 415)],
      rasterPlay: [at(raster, 160, 415), at(raster, 320, 415)],
      glOutside: at(gl, 240, 560),
      rasterPng: canvas.toDataURL("image/png").split(",")[1],
    };
  }, { png: shot.toString("base64"), width: v.width, height: v.height });
  await page.evaluate(() => Module._qv_setFrozen(0));
  if (!result) fail("the rasteriser had no frame to draw");
  if (out) {
    fs.writeFileSync(path.join(out, `${name}-${drawing}.png`), shot);
    fs.writeFileSync(path.join(out, `${name}-rasteriser.png`), Buffer.from(result.rasterPng, "base64"));
  }
  const green = ([r, g, b]) => g > 120 && g > r + 40 && g > b + 40;
  console.log(`# ${drawing} against the rasteriser: mean difference ${result.meanDifference.toFixed(2)}, ` +
              `${(result.farFraction * 100).toFixed(2)}% of pixels far off, worst ${result.worst}`);
  if (drawing === "canvas")
    check(result.worst === 0, "the start screen on the 2D canvas is the rasteriser's picture of the same frame, byte for byte");
  else
    check(result.meanDifference < 1 && result.farFraction < 0.001,
          "the start screen drawn by WebGL matches the rasteriser's picture of the same frame");
  check(result.glPlay.every(green) && result.rasterPlay.every(green) && !green(result.glOutside),
        "the Play button's green is where the button belongs");
}

async function audioState(page) {
  return page.evaluate(() => {
    const A = Module.qvAudio;
    return {
      context: A.ctx ? A.ctx.state : "none",
      music: A.music ? A.music.path.split("/").pop() : null,
      musicPlaying: !!(A.music && A.music.source && !A.music.paused),
    };
  });
}

// Browsers hold sound back until the page gets a gesture; the title music starts with the first one.
async function checkSound(page) {
  const soundFiles = fs.readdirSync(path.join(ROOT, "resources", "sound")).length;
  const decoded = await page.evaluate(async () => {
    const folder = "/resources/sound";
    const names = FS.readdir(folder).filter((n) => n !== "." && n !== "..");
    const buffers = await Promise.all(names.map((n) => Module.qvAudio.decode(folder + "/" + n)));
    return buffers.filter((b) => b && b.duration > 0).length;
  });
  check(decoded === soundFiles, `the browser decodes every sound file (${decoded} of ${soundFiles})`);
  let a = await audioState(page);
  check(a.music === "welcomebgsnd.mp3", "the start screen asks for the title music");
  // A page opened through the browser's automation may count as activated from the start; then the
  // wait for a gesture cannot be seen here.
  if (!(await page.evaluate(() => navigator.userActivation.hasBeenActive)))
    check(a.context === "suspended" && !a.musicPlaying, "before any gesture the sound waits");
  else console.log("# the browser counts the page as activated already: the wait for a gesture is not observable");
  await clickDesign(page, 240, 150);  // grass: nothing to press there
  await page.waitForFunction(() => Module.qvAudio.ctx.state === "running", null, { timeout: 5000 });
  a = await audioState(page);
  check(a.musicPlaying, "the first gesture starts the title music");

  // Headless chromium never hides a page, so the page's visibility is set by hand and its event sent.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  let s = await state(page);
  check(s.log.includes("applicationDidEnterBackground") && !(await audioState(page)).musicPlaying,
        "a hidden page is the background at once: the music pauses");
  await setHidden(false);
  s = await waitForState(page, (x) => x.log.includes("applicationWillEnterForeground"), "the foreground");
  check((await audioState(page)).musicPlaying, "visible again it is the foreground: the music plays on");
}

async function checkPlaying(page, out) {
  // Another window shape: the drawing buffer follows it and the design keeps its shape inside it.
  await page.setViewportSize({ width: 360, height: 720 });
  await page.waitForFunction(() => innerWidth === 360 && document.getElementById("canvas").width === 360);
  checkCanvasBox(await canvasBox(page), "a window of 360 x 720");

  // The music toggle (music on -> off) is stored at once.
  let s = await waitForScreen(page, "StartLayer");
  check(showsImage(s, "bubblemusicon.png") && !showsImage(s, "bubblemusicoff.png"), "a fresh game has music on");
  await clickDesign(page, 182, 276);
  s = await waitForState(page, (x) => showsImage(x, "bubblemusicoff.png"), "the music-off toggle");
  check(Object.values(s.store).includes(false), "switching music off is stored");
  check(!(await audioState(page)).musicPlaying, "switching music off stops the title music");

  await clickDesign(page, 240, 415);
  await waitForScreen(page, "LayerThemeSelect");
  check(true, "a click on Play reaches theme selection");

  await clickDesign(page, 240, 400);
  await waitForScreen(page, "LevelSelectLayer");
  check(true, "a tap on the first theme opens its level select");

  await page.evaluate(() => {
    window.qvMouseDowns = 0;
    window.addEventListener("mousedown", () => ++window.qvMouseDowns, true);
  });
  await tapDesign(page, 240, 525);
  s = await waitForState(page, (x) => x.game && x.game.level === 1 && !x.director.transitioning, "level 1");
  // The game takes the touch events themselves: the browser sends no emulated mouse press after them.
  check(screenType(s) === "GameScene" && (await page.evaluate(() => window.qvMouseDowns)) === 0,
        "a finger's tap on level 1 starts it");

  // The play scene refuses a touch that follows the last one within half a second.
  await page.waitForTimeout(700);
  const before = await state(page);
  await clickDesign(page, 240, 600);
  const after = await waitForState(
    page, (x) => x.game && x.game.shotCount === before.game.shotCount + 1 && !x.game.flying, "the shot to land");
  check(after.game.board.join("\n") !== before.game.board.join("\n"), "a shot changes the field");
  if (out) fs.writeFileSync(path.join(out, "play-after-shot.png"), await page.screenshot({ type: "png" }));
  return after.store;
}

async function checkReload(page, storeBefore) {
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.game === "running", null, { timeout: 60000 });
  const s = await waitForScreen(page, "StartLayer");
  for (const [key, value] of Object.entries(storeBefore))
    if (s.store[key] !== value) fail(`after the reload the store holds ${key} = ${s.store[key]}, not ${value}`);
  check(Object.keys(storeBefore).length >= 2, `the progress survives a reload (${JSON.stringify(s.store)})`);
  check(showsImage(s, "bubblemusicoff.png") && !showsImage(s, "bubblemusicon.png"),
        "after the reload the start screen shows music off");
}

// The store's text in the game's format, from a dump's store block (keys sorted as the game sorts them).
function storeText(values) {
  const keys = Object.keys(values).sort((a, b) => (Buffer.from(a) < Buffer.from(b) ? -1 : a === b ? 0 : 1));
  const lines = keys.map((k) => (typeof values[k] === "boolean" ? `bool ${k} ${values[k]}` : `int ${k} ${values[k]}`));
  return ["quorvantile-store 1", ...lines, `end ${keys.length}`, ""].join("\n");
}

// A second tab of the same game: the first writes its store as another copy of the game would (a level
// won, a higher best score); the second takes it in through the storage event without a reload, and its
// own next save (the music toggle) keeps it while adding its own change.
async function checkTwoTabs(context, first, url) {
  await first.goto(url);
  await first.waitForFunction(() => document.documentElement.dataset.game === "running", null, { timeout: 60000 });
  await waitForScreen(first, "StartLayer");
  const second = await context.newPage();
  await second.goto(url);
  await second.waitForFunction(() => document.documentElement.dataset.game === "running", null, { timeout: 60000 });
  const before = await waitForScreen(second, "StartLayer");
  const key = await first.evaluate(() => Object.keys(localStorage).find((k) => k.endsWith(".store")));
  check(Boolean(key), `the store is kept under one localStorage key (${key})`);
  const won = { ...before.store, maxlevelpop: 7, levelscore6: 4321 };
  await first.evaluate(([k, text]) => localStorage.setItem(k, text), [key, storeText(won)]);
  await waitForState(second, (x) => x.store.maxlevelpop === 7 && x.store.levelscore6 === 4321,
                     "the other tab's level to come in through the storage event");
  check(true, "a tab takes in what another tab stored, without a reload");
  const musicWas = before.store.fwqewe;
  await clickDesign(second, 182, 276);  // the music toggle: the second tab saves
  await waitForState(second, (x) => x.store.fwqewe !== musicWas, "the second tab's music switch");
  const stored = await first.evaluate((k) => localStorage.getItem(k), key);
  check(/\nint maxlevelpop 7\n/.test(stored) && /\nint levelscore6 4321\n/.test(stored),
        "the second tab's save keeps the first tab's progress");
  check(new RegExp(`\nbool fwqewe ${!musicWas}\n`).test(stored), "and holds its own change");
  await waitForState(first, (x) => x.store.fwqewe === !musicWas, "the first tab to take in the second's change");
  await second.close();
  await first.close();
}

// A page cannot close itself: the start screen offers no More and its Back key asks nothing (no exit
// page); the Back key still closes what is open, here the settings panel.
async function checkBackKey(page) {
  const has = (s, type) => findNodes(s.scene, (n) => n.type === type).length > 0;
  const state = await waitForState(page, (s) => has(s, "StartLayer"), "the start screen");
  check(findNodes(state.scene, (n) => n.image === "bubblemorebtn1.png").length === 0,
        "the browser's start screen has no More button");
  await clickDesign(page, 412, 213);  // the gear; also a gesture: browsers keep history entries made after one
  await waitForState(page, (s) => has(s, "SettingsLayer"), "the settings panel after a click on the gear");
  await page.waitForTimeout(200);
  await page.goBack({ waitUntil: "commit" }).catch(() => {});
  await waitForState(page, (s) => !has(s, "SettingsLayer"), "the settings to close after the back navigation");
  check(page.url().endsWith("index.html"), "the browser's back navigation is the Back key and stays on the page");
  await clickDesign(page, 412, 213);
  await waitForState(page, (s) => has(s, "SettingsLayer"), "the settings panel again");
  await page.keyboard.press("Escape");
  await waitForState(page, (s) => !has(s, "SettingsLayer"), "the settings to close after Escape");
  check(true, "Escape is the Back key (the settings close)");

  // On the plain start screen the Back key opens nothing and the game goes on.
  await page.keyboard.press("Escape");
  await page.waitForTimeout(700);
  const after = await waitForState(page, (s) => has(s, "StartLayer"), "the start screen after Escape");
  const ended = await page.evaluate(() => document.documentElement.dataset.game === "ended");
  check(!has(after, "LayerExitGame") && !ended, "Escape on the browser's start screen asks nothing and ends nothing");
}

// A fresh page opened on level 3, with one packed sprite sheet cut short before the game starts.
async function checkLevelAndDamagedFile(context, url) {
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.Module = {
      onRuntimeInitialized: () => {
        const file = "/resources/bubblegamepause.plist";
        const text = FS.readFile(file, { encoding: "utf8" });
        FS.writeFile(file, text.slice(0, Math.floor(text.length / 2)));
      },
    };
  });
  await page.goto(url + "?level=3");
  await page.waitForFunction(() => document.documentElement.dataset.game, null, { timeout: 60000 });
  const s = await waitForState(page, (x) => x.game && !x.director.transitioning, "the play scene");
  check(s.game.level === 3, "?level=3 opens level 3");
  // The start screen loads the sheet at launch; the damage is one log line and no crash.
  const lines = s.log.filter((l) => l.includes("bubblegamepause.plist"));
  check(lines.length === 1 && /XML error at offset \d+/.test(lines[0]),
        `a damaged property list is one log line (${lines[0]})`);
  await page.close();
}

// ?code= plays a player's level from its share code (made here by node's zlib, not the page's): the board
// holds its rows, row for row (an empty cell shows as '.').
async function checkLevelCode(context, url) {
  const rows = ["123456123", "012345610", "000330000", "000440000"];
  const code = "Q1-" + zlib.deflateSync(rows.map((r) => r + "\n").join("")).toString("base64url");
  const page = await context.newPage();
  await page.goto(url + "?code=" + code);
  await page.waitForFunction(() => document.documentElement.dataset.game, null, { timeout: 60000 });
  const s = await waitForState(page, (x) => x.game && !x.director.transitioning, "the player's level");
  const want = s.game.board.map((_, r) => (rows[r] ?? "000000000").replaceAll("0", "."));
  check(JSON.stringify(s.game.board) === JSON.stringify(want),
        `?code= plays the code's rows (${s.game.board.slice(0, rows.length + 1)})`);
  await page.close();

  // A damaged code starts nothing: the page says what is wrong, as the command line does.
  const bad = await context.newPage();
  await bad.goto(url + "?code=Q1-abcde");
  await bad.waitForFunction(() => document.documentElement.dataset.game, null, { timeout: 60000 });
  const shown = await bad.evaluate(() => [document.documentElement.dataset.game,
                                          document.getElementById("status").textContent]);
  check(shown[0] === "failed" && shown[1] === "The game cannot start: level code: not valid base64url",
        `a damaged ?code= is refused on the page (${shown})`);
  await bad.close();
}

// The player's levels in localStorage: one put there is listed, Share copies its code, a level made in the
// editor is saved under its own key, a code pasted into the page imports, and a name typed renames.
function texts(s) {
  return findNodes(s.scene, (n) => n.type === "GlyphText").filter((f) => f.visible).map((f) => f.node.image.slice(5));
}

async function dragDesign(page, x0, y0, x1, y1) {
  const v = page.viewportSize();
  await page.mouse.move(...designToPage(v, x0, y0));
  await page.mouse.down();
  await page.mouse.move(...designToPage(v, x1, y1), { steps: 4 });
  await page.mouse.up();
}

async function checkMyLevels(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.game, null, { timeout: 60000 });
  await page.evaluate(() => localStorage.setItem("quorvantile.levels/Seeded.txt", "name: Seeded\n222222222\n"));
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.game, null, { timeout: 60000 });
  await waitForScreen(page, "StartLayer");
  await clickDesign(page, 240, 415);
  await waitForScreen(page, "LayerThemeSelect");
  for (let i = 0; i < 3; ++i) {
    await dragDesign(page, 300, 400, 200, 400);
    await page.waitForTimeout(600);
  }
  await clickDesign(page, 240, 400);
  let s = await waitForScreen(page, "MyLevelsLayer");
  check(texts(s).includes("Seeded"), `a level in localStorage is listed (${texts(s).slice(0, 3)})`);
  await clickDesign(page, 88, 152);  // Share
  s = await waitForState(page, (x) => texts(x).some((t) => t.startsWith("Copied to the clipboard:")), "the code copied");
  const copied = await page.evaluate(() => Module.qvClipboard);
  const rows = copied && copied.startsWith("Q1-") ? zlib.inflateSync(Buffer.from(copied.slice(3), "base64url")).toString() : "";
  check(rows === "222222222\n", `Share copies the level's code (${copied}: ${JSON.stringify(rows)})`);

  await clickDesign(page, 88, 218);  // New
  await waitForScreen(page, "LevelEditorLayer");
  await clickDesign(page, 69, 731);  // paint the first cell red
  await clickDesign(page, 240, 48);  // Save
  await waitForState(page, (x) => texts(x).some((t) => t.startsWith("Saved as")), "the level saved");
  const saved = await page.evaluate(() => localStorage.getItem("quorvantile.levels/Level 1.txt"));
  check(saved === "name: Level 1\n100000000\n", `the editor saves under its own key (${JSON.stringify(saved)})`);

  await clickDesign(page, 70, 48);  // Back to the list
  await waitForScreen(page, "MyLevelsLayer");
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", "Q1-eNozNDI2MTUzNDLmMjCEMA24ACfQA6Y");
    document.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data }));
  });
  await clickDesign(page, 392, 152);  // Import
  s = await waitForState(page, (x) => texts(x).some((t) => t.startsWith("Imported as")), "the code imported");
  const imported = await page.evaluate(() => localStorage.getItem("quorvantile.levels/Imported 1.txt"));
  check(imported === "name: Imported 1\n123456123\n012345610\n", `a pasted code imports (${JSON.stringify(imported)})`);

  // Renamed by typing on the page: the second click on the chosen row asks for the name.
  await clickDesign(page, 240, 640);
  await clickDesign(page, 240, 640);
  await waitForState(page, (x) => texts(x).includes("A new name for the level:"), "the name asked for");
  await page.keyboard.press("Backspace");
  await page.keyboard.type("two");
  await page.keyboard.press("Enter");
  await waitForState(page, (x) => texts(x).includes("Renamed to Imported two."), "the level renamed");
  const renamed = await page.evaluate(() => [localStorage.getItem("quorvantile.levels/Imported two.txt"),
                                              localStorage.getItem("quorvantile.levels/Imported 1.txt")]);
  check(renamed[0] === "name: Imported two\n123456123\n012345610\n" && renamed[1] === null,
        `a name typed on the page renames the level (${JSON.stringify(renamed)})`);
  // Pasted into the field (Ctrl+V on the page): the pasted text is typed.
  await clickDesign(page, 240, 640);
  await clickDesign(page, 240, 640);
  await waitForState(page, (x) => texts(x).includes("A new name for the level:"), "the name asked again");
  for (let i = 0; i < 3; i++) await page.keyboard.press("Backspace");
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", "three");
    document.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data }));
  });
  await page.keyboard.press("Enter");
  await waitForState(page, (x) => texts(x).includes("Renamed to Imported three."), "the pasted name taken");
  check(await page.evaluate(() => localStorage.getItem("quorvantile.levels/Imported three.txt")) !== null,
        "a name pasted into the field renames the level");
  await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("quorvantile.levels/"))
    .forEach((k) => localStorage.removeItem(k)));
  await page.close();
}

// ----- the picture's shape, the keyboard, the wheel and the console

// The frozen frame as the page shows it (a screenshot) against the rasteriser's picture of the same draw
// list at the size of the design's rectangle; and the colours of the bands outside it (the rim aside).
async function compareDesignRect(page, stretch) {
  await page.evaluate(() => Module._qv_setFrozen(1));
  await page.waitForTimeout(100);
  const v = page.viewportSize();
  const shot = await page.screenshot({ type: "png" });
  const result = await page.evaluate(async ({ png, v, r }) => {
    const img = new Image();
    img.src = "data:image/png;base64," + png;
    await img.decode();
    const canvas = document.createElement("canvas");
    canvas.width = v.width;
    canvas.height = v.height;
    const g = canvas.getContext("2d");
    g.drawImage(img, 0, 0);
    const all = g.getImageData(0, 0, v.width, v.height).data;
    const ptr = Module._qv_rasterize(r.width, r.height);
    if (!ptr) return null;
    const raster = Module.HEAPU8.slice(ptr, ptr + r.width * r.height * 4);
    let total = 0, far = 0, worst = 0;
    for (let y = 0; y < r.height; ++y) {
      for (let x = 0; x < r.width; ++x) {
        const i = ((r.y + y) * v.width + r.x + x) * 4, j = (y * r.width + x) * 4;
        let d = 0;
        for (let c = 0; c < 3; ++c) d = Math.max(d, Math.abs(all[i + c] - raster[j + c]));
        total += d;
        worst = Math.max(worst, d);
        if (d > 48) ++far;
      }
    }
    const bands = new Set();
    const rim = 2;
    for (let y = 0; y < v.height; y += 4) {
      for (let x = 0; x < v.width; x += 4) {
        if (x >= r.x - rim && x < r.x + r.width + rim && y >= r.y - rim && y < r.y + r.height + rim) continue;
        const i = (y * v.width + x) * 4;
        bands.add(`${all[i]},${all[i + 1]},${all[i + 2]}`);
      }
    }
    return { mean: total / (r.width * r.height), far: far / (r.width * r.height), worst, bands: [...bands],
             drawing: document.documentElement.dataset.drawing };
  }, { png: shot.toString("base64"), v, r: designRect(v, stretch) });
  await page.evaluate(() => Module._qv_setFrozen(0));
  if (!result) fail("the rasteriser had no frame to draw");
  return { ...result, shot };
}

// The page draws only what changed: a second of play draws a small part of the picture a frame, and the
// frames in which nothing changed draw nothing (the picture stays: the checks of the frozen frames above
// compare what these partial frames built up).
// On the 2D canvas the boxes put on it are counted too: a few for each frame drawn, as the page's figures
// say, none for the others.
async function checkPartialFrames(page, what) {
  const read = () => page.evaluate(() => {
    const p = Module._qv_drawStats();
    return [...Array.from(Module.HEAPF64.subarray(p >> 3, (p >> 3) + 7)), window.qvPuts || 0];
  });
  await page.evaluate(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    if (window.qvPuts !== undefined) return;
    window.qvPuts = 0;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      ++window.qvPuts;
      return put.apply(this, args);
    };
  });
  const [frames0, drawn0, , shares0, , , calls0, puts0] = await read();
  await page.waitForTimeout(1000);
  const [frames1, drawn1, , shares1, , , calls1, puts1] = await read();
  const frames = frames1 - frames0, drawn = drawn1 - drawn0, share = (shares1 - shares0) / Math.max(1, drawn);
  check(frames > 0 && drawn < frames && share < 0.25,
        `${what}: ${drawn} of ${frames} frames drew, each ${(share * 100).toFixed(1)}% of the picture on average`);
  if ((await drawingOf(page)) === "canvas") {
    const puts = puts1 - puts0;
    check(puts === calls1 - calls0 && puts >= drawn && puts <= 8 * drawn,
          `${what}: ${puts} boxes put on the canvas for the ${drawn} frames drawn, none for the others`);
  }
}

// On the 2D canvas the picture is the rasteriser's own (placed beside the rim, a sampled texel may round
// the other way: no pixel far off, next to none off at all); WebGL's is within rounding.
function checkShape(result, what) {
  console.log(`# ${what} (${result.drawing}): mean difference ${result.mean.toFixed(3)}, ${(result.far * 100).toFixed(2)}% far off, ` +
              `worst ${result.worst}, bands ${result.bands.join(" / ") || "none"}`);
  if (result.drawing === "canvas")
    check(result.far === 0 && result.mean < 0.05, `${what}: the design's rectangle is the rasteriser's picture, undistorted`);
  else check(result.mean < 1.5 && result.far < 0.002, `${what}: the design's rectangle matches the rasteriser, undistorted`);
}

function checkBands(result, what) {
  const dark = result.bands.length === 1 && result.bands[0].split(",").map(Number);
  check(dark && Math.max(...dark) >= 8 && Math.max(...dark) < 96, `${what}: the bands are one dark colour, not black`);
}

// Console lines of a visit (the debug log reaches the console only with ?debug=1).
function countConsole(page) {
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  return lines;
}

async function checkShapes(browserContext, url, out) {
  for (const size of [{ width: 1280, height: 800 }, { width: 390, height: 844 }]) {
    const name = `${size.width}x${size.height}`;
    const page = await browserContext.newPage();
    await page.setViewportSize(size);
    const consoleLines = countConsole(page);
    await page.goto(url);
    await page.waitForFunction(() => document.documentElement.dataset.game === "running", null, { timeout: 60000 });
    await waitForScreen(page, "StartLayer");
    await waitForState(page, (s) => s.frame >= 30, "30 frames of the start screen");
    const start = await compareDesignRect(page, false);
    if (out) fs.writeFileSync(path.join(out, `start-${name}.png`), start.shot);
    checkShape(start, `the start screen at ${name}`);
    checkBands(start, `the start screen at ${name}`);

    // A click in a band, level with the Play button, reaches nothing.
    const r = designRect(size);
    const [, playY] = designToPage(size, 240, 415);
    await page.mouse.click(r.x > 0 ? r.x / 2 : size.width / 2, r.x > 0 ? playY : r.y / 2);
    await page.waitForTimeout(400);
    check(screenType(await state(page)) === "StartLayer", `a click in a band at ${name} reaches nothing`);

    await clickDesign(page, 240, 415);
    await waitForScreen(page, "LayerThemeSelect");
    await clickDesign(page, 240, 400);
    await waitForScreen(page, "LevelSelectLayer");
    await page.waitForTimeout(300);
    const listY = (s) => findNodes(s.scene, (n) => n.type === "AFEScrollView")[0].node.children[0].y;
    const before = listY(await state(page));
    await page.mouse.move(...designToPage(size, 240, 400));
    await page.mouse.wheel(0, 200);
    await page.waitForTimeout(1200);
    const after = listY(await state(page));
    check(after > before + 40, `the wheel scrolls the level list at ${name} (${before} -> ${after})`);
    await page.mouse.wheel(0, -600);  // back past the top, where the list is pulled back to its end
    await page.waitForTimeout(1500);
    check(listY(await state(page)) === before, `the wheel up past the top comes back to the top at ${name}`);

    await tapDesign(page, 240, 525);
    let s = await waitForState(page, (x) => x.game && x.game.level === 1 && !x.director.transitioning, "level 1");
    await waitForState(page, (x) => x.frame >= s.frame + 30, "the level settled");
    const level = await compareDesignRect(page, false);
    if (out) fs.writeFileSync(path.join(out, `level-${name}.png`), level.shot);
    checkShape(level, `level 1 at ${name}`);
    await checkPartialFrames(page, `level 1 at ${name}`);

    await page.waitForTimeout(600);
    const shots = s.game.shotCount;
    await page.keyboard.down("ArrowLeft");
    await page.waitForTimeout(400);
    await page.keyboard.up("ArrowLeft");
    await page.keyboard.press("Space");
    s = await waitForState(page, (x) => x.game.shotCount === shots + 1, "the keyboard's shot");
    check(s.game.cannonRotation < -10 && s.game.direction[0] < 0,
          `Left held turns the cannon and Space fires along it at ${name} (rotation ${s.game.cannonRotation.toFixed(1)})`);
    check(!consoleLines.some((l) => /pos\.y|levelNumber|m_touchPoint|scroll distance/.test(l)),
          `the console holds no debug lines at ${name} (${consoleLines.length} lines)`);
    await page.close();
  }

  const stretched = await browserContext.newPage();
  await stretched.setViewportSize({ width: 1280, height: 800 });
  const debugLines = countConsole(stretched);
  await stretched.goto(url + "?stretch=1&level=1&debug=1");
  await stretched.waitForFunction(() => document.documentElement.dataset.game === "running", null, { timeout: 60000 });
  const s = await waitForState(stretched, (x) => x.game && !x.director.transitioning, "the stretched level");
  await waitForState(stretched, (x) => x.frame >= s.frame + 30, "the level settled");
  const whole = await compareDesignRect(stretched, true);
  checkShape(whole, "?stretch=1 at 1280x800 (the whole window)");
  check(whole.bands.length === 0, "?stretch=1 leaves no bands");
  check(debugLines.some((l) => /levelNumber/.test(l)), "?debug=1 prints the debug lines to the console");
  await stretched.close();
}

// Counts the bytes a page takes from the network (compressed, headers included) from now on; cached
// answers and the service worker's own cache cost nothing.
async function countBytes(context, page) {
  const cdp = await context.newCDPSession(page);
  const counter = { bytes: 0 };
  cdp.on("Network.loadingFinished", (e) => { counter.bytes += e.encodedDataLength; });
  await cdp.send("Network.enable");
  return counter;
}

function kilobytes(n) {
  return `${Math.round(n / 1024)} KB`;
}

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

async function launchPhone(profile, flags, extra = {}) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM, headless: true, args: flags, ...PHONE, ...extra,
  });
  // Counts the page's requests for fullscreen (a headless browser may refuse them; that must not matter).
  await context.addInitScript(() => {
    window.qvFullscreenAsked = 0;
    const ask = Element.prototype.requestFullscreen;
    Element.prototype.requestFullscreen = function (...a) {
      ++window.qvFullscreenAsked;
      return ask ? ask.apply(this, a) : Promise.reject(new Error("no fullscreen"));
    };
  });
  return context;
}

// The start-up figure: when the page drew its first frame, in milliseconds of the page's clock (from the
// start of navigation). Printed, not checked: the machine's speed varies too much for a limit.
function printFirstFrame(ms, what) {
  console.log(`# the first frame on a phone viewport (${what}, localhost): ${ms === undefined ? "not marked" : ms + " ms"} ` +
              "after the page began loading");
}

// A copy of the build's own files (the top level of BUILD_DIR), which the check of an update may change.
function copyOfBuild(build) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), "qv-served-"));
  for (const f of fs.readdirSync(build))
    if (fs.statSync(path.join(build, f)).isFile()) fs.copyFileSync(path.join(build, f), path.join(copy, f));
  return copy;
}

// Another build of the served one, as a deploy brings it: the id replaced in index.html, build-id.txt and
// sw.js, the program given other bytes (a custom section: the same game) and sw.js's hashes of both.
function anotherBuild(served) {
  const oldId = fs.readFileSync(path.join(served, "build-id.txt"), "utf8").trim();
  const id = oldId.split("").reverse().join("");
  const index = Buffer.from(fs.readFileSync(path.join(served, "index.html"), "utf8").split(oldId).join(id));
  const section = Buffer.concat([Buffer.from([0, 8, 7]), Buffer.from("qvbuild")]);
  const wasm = Buffer.concat([fs.readFileSync(path.join(served, "quorvantile.wasm")), section]);
  const sha = (b) => crypto.createHash("sha256").update(b).digest("hex");
  let sw = fs.readFileSync(path.join(served, "sw.js"), "utf8").split(oldId).join(id);
  const table = /const HASHES = (\{[^\n]*\});/.exec(sw);
  if (!table) fail("sw.js holds no table of hashes");
  const hashes = { ...JSON.parse(table[1]), "index.html": sha(index), "quorvantile.wasm": sha(wasm) };
  sw = sw.replace(table[0], `const HASHES = ${JSON.stringify(hashes)};`);
  return { oldId, id, files: { "index.html": index, "sw.js": Buffer.from(sw), "build-id.txt": Buffer.from(id + "\n"),
                               "quorvantile.wasm": wasm } };
}

function deploy(served, build, names) {
  for (const name of names) {
    fs.writeFileSync(path.join(served, name), build.files[name]);
    fs.rmSync(path.join(served, name + ".gz"), { force: true });
  }
}

// Asks the browser to look for a new service worker now; resolves with what came of it: "activated",
// "redundant" (its install failed) or "none" (the same worker).
async function workerUpdate(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update().catch(() => {});
    const worker = registration.installing || registration.waiting;
    if (!worker) return "none";
    return new Promise((resolve) => {
      const settled = () => {
        if (worker.state === "activated" || worker.state === "redundant") resolve(worker.state);
      };
      worker.addEventListener("statechange", settled);
      settled();
    });
  });
}

async function restart(page) {
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.game === "running", null, { timeout: 60000 });
  return page.evaluate(() => document.documentElement.dataset.build);
}

// A deploy half done (the new page and worker beside the old program) is not taken up: the old build plays
// on, whole. Once the new program is there, the new build is taken up and the start after shows it.
async function checkUpdate(page, served) {
  const next = anotherBuild(served);
  const cacheNames = () => page.evaluate(() => caches.keys());
  deploy(served, next, ["index.html", "sw.js", "build-id.txt"]);
  const half = await workerUpdate(page);
  const halfCaches = await cacheNames();
  check(half === "redundant" && halfCaches.length === 1 && halfCaches[0] === "quorvantile-" + next.oldId,
        `a half-done deploy (new page, old program) is refused by the new worker (${half}) and the old cache stays`);
  check((await restart(page)) === next.oldId, "the next start plays the old build, whole");
  deploy(served, next, ["quorvantile.wasm"]);
  const whole = await workerUpdate(page);
  const wholeCaches = await cacheNames();
  check(whole === "activated" && wholeCaches.length === 1 && wholeCaches[0] === "quorvantile-" + next.id,
        `the deploy done, the new build is taken up (${whole}) and the old one's cache is gone`);
  check((await restart(page)) === next.id, "the start after shows the new build");
  await page.waitForFunction(() => document.documentElement.dataset.offline === "ready", null, { timeout: 60000 });
  return next.id;
}

// A server on `port` that answers every request with `status`.
function answerEverything(port, status) {
  return new Promise((resolve, reject) => {
    const server = http.createServer((req, res) => {
      res.writeHead(status, { "Content-Type": "text/html", "Cache-Control": "no-cache" });
      res.end(`<!doctype html><title>${status}</title><h1>${status}</h1>`);
    });
    server.on("error", reject);
    server.listen(port, "127.0.0.1", () => resolve({ close: () => new Promise((r) => server.close(r)) }));
  });
}

async function checkPhone(build, flags, out) {
  const served = copyOfBuild(build);
  const server = await serve(served);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "qv-phone-"));
  let context = null;
  try {
    context = await launchPhone(profile, flags);
    const fetched = [];
    context.on("request", (r) => fetched.push(new URL(r.url()).pathname));
    const first = await countBytes(context, context.pages()[0]);
    const { page, errors } = await openGame(context, server.url);
    const store = await canvasBox(page);
    check(store.bufferWidth === 1170, `on a phone the canvas's backing store has the device's pixels (${store.bufferWidth} wide)`);
    checkCanvasBox(store, "on a phone");
    const pack = await page.evaluate(() => document.documentElement.dataset.pack);
    check(pack === "2x" && fetched.includes("/data-2x.data") && !fetched.some((p) => p.startsWith("/data-1x")),
          "the sharp data package is the one fetched (and the ordinary one is not)");
    check(await page.evaluate(() => FS.analyzePath("/resources/hd/bubblewelcome.png").exists),
          "the game reads the sharp pictures");

    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const m = await (await fetch(link.href)).json();
      const icons = {};
      for (const icon of m.icons) icons[icon.sizes] = (await fetch(new URL(icon.src, link.href))).ok;
      return { ...m, iconsOk: icons };
    });
    check(manifest.name === "Quorvantile" && manifest.display === "standalone" &&
          manifest.orientation === "portrait" && /^#[0-9a-f]{6}$/i.test(manifest.theme_color) &&
          manifest.iconsOk["192x192"] && manifest.iconsOk["512x512"],
          "the manifest names the game, its 192 and 512 pixel icons, portrait, standalone and a theme colour");
    await page.waitForFunction(() => document.documentElement.dataset.offline === "ready", null, { timeout: 60000 });
    const worker = await page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return { script: r && r.active ? r.active.scriptURL : null, controlled: !!navigator.serviceWorker.controller };
    });
    check(worker.script && new URL(worker.script).pathname === "/sw.js" && worker.controlled,
          "the service worker is registered, active and in control of the page");
    console.log(`# first visit with the sharp pictures: ${kilobytes(first.bytes)} fetched`);
    const again = await countBytes(context, page);
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.game === "running", null, { timeout: 60000 });
    console.log(`# second visit: ${kilobytes(again.bytes)} fetched by the page (the page comes from the service worker; the browser asks again for sw.js only)`);
    check(again.bytes < first.bytes / 20, "a second visit fetches next to nothing");

    await waitForScreen(page, "StartLayer");
    printFirstFrame(await page.evaluate(() => document.documentElement.dataset.firstFrame), "first visit");
    if (out) fs.writeFileSync(path.join(out, "phone-start.png"), await page.screenshot({ type: "png" }));
    await tapDesign(page, 20, 20);
    await page.waitForTimeout(200);
    check((await page.evaluate(() => window.qvFullscreenAsked)) === 1 &&
          (await page.evaluate(() => document.documentElement.dataset.game)) === "running",
          "the first tap asks for fullscreen, and the game plays on whatever the answer");
    const id = await checkUpdate(page, served);
    check(errors.length === 0, `the phone's page reported no errors${errors.length ? ": " + errors.join("; ") : ""}`);
    await context.close();
    context = null;

    // Later starts with a server that answers only errors: the game comes from the cache.
    server.stop();
    await server.stopped;
    for (const status of [404, 500, 503]) {
      const stub = await answerEverything(Number(new URL(server.url).port), status);
      try {
        context = await launchPhone(profile, flags);
        const { page: p } = await openGame(context, server.url);
        check((await p.evaluate(() => document.documentElement.dataset.build)) === id,
              `with the server answering ${status} to everything, the game starts from the cache`);
        await context.close();
        context = null;
      } finally {
        await stub.close();
      }
    }

    // The second visit: no server, no network.
    context = await launchPhone(profile, flags, { offline: true });
    const second = await openGame(context, server.url + "?level=1");
    const before = await waitForState(second.page, (x) => x.game && x.game.level === 1 && !x.director.transitioning,
                                      "level 1 offline");
    await second.page.waitForTimeout(700);
    await tapDesign(second.page, 240, 600);
    const after = await waitForState(
      second.page, (x) => x.game && x.game.shotCount === before.game.shotCount + 1 && !x.game.flying, "the offline shot");
    check(after.game.board.join("\n") !== before.game.board.join("\n"),
          "offline, a second start loads level 1 from the cache and a shot changes the field");
    if (out) fs.writeFileSync(path.join(out, "phone-offline-level1.png"), await second.page.screenshot({ type: "png" }));
  } finally {
    if (context) await context.close();
    server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(served, { recursive: true, force: true });
  }
}

// ----- the keys and the page's focus

function hasNode(s, type) {
  return findNodes(s.scene, (n) => n.type === type).length > 0;
}

// From a fresh store, Enter three times opens level 1 (the focus starts on Play, the world in view and the
// highest open level); a hidden tab and a blurred window pause the level being played, and neither the
// page shown again nor the focus back resumes it; Enter on the focused Continue does; the settings
// opened from the pause panel by the keys change and store the music volume.
async function checkKeysAndFocus(build, flags, out) {
  const served = await serve(build);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "qv-chromium-keys-"));
  let context = null;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM, headless: true, args: flags,
      viewport: { width: DESIGN.width, height: DESIGN.height }, deviceScaleFactor: 1,
    });
    const { page, errors } = await openGame(context, served.url);
    await waitForScreen(page, "StartLayer");
    let s = await state(page);
    check(s.focus && s.focus.image === "bubbleplaybtn1.png" && !s.focus.ring,
          "Play holds the key focus on the start screen, its ring hidden before any key");
    for (const screen of ["LayerThemeSelect", "LevelSelectLayer"]) {
      await page.keyboard.press("Enter");
      await waitForScreen(page, screen);
      await page.waitForTimeout(200);
      if (out) fs.writeFileSync(path.join(out, `keys-${screen}.png`), await page.screenshot({ type: "png" }));
    }
    s = await state(page);
    check(s.focus && s.focus.ring, "the ring shows once a key has been used");
    await page.keyboard.press("Enter");
    s = await waitForState(page, (x) => x.game && !x.director.transitioning, "a level after Enter three times");
    check(s.game.level === 1, `Enter three times from a fresh store opens level 1 (${s.game.level})`);
    await page.waitForTimeout(500);

    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    await page.waitForTimeout(300);
    await setHidden(false);
    s = await waitForState(page, (x) => x.director.paused && hasNode(x, "PauseLayer"), "the pause after a hidden tab");
    await page.waitForTimeout(500);
    s = await state(page);
    check(s.director.paused && s.focus && s.focus.image === "continuebtn1.png",
          "shown again, the level stays paused with Continue focused");
    await page.keyboard.press("Enter");
    await waitForState(page, (x) => !x.director.paused && !hasNode(x, "PauseLayer"), "Continue by Enter");

    await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
    await waitForState(page, (x) => x.director.paused && hasNode(x, "PauseLayer"), "the pause after the window's blur");
    await page.evaluate(() => window.dispatchEvent(new FocusEvent("focus")));
    await page.waitForTimeout(500);
    check((await state(page)).director.paused, "the window's focus back does not resume the level");

    // A pad of the Gamepad API's standard mapping, made up in the page: Start on the pause panel presses
    // the focused Continue, Start in play pauses again.
    await page.evaluate(() => {
      const pad = { id: "test pad", index: 0, connected: true, mapping: "standard", timestamp: 0,
                    axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      window.qvPad = pad;
      navigator.getGamepads = () => [pad];
    });
    const padButton = async (index) => {
      await page.evaluate((i) => { window.qvPad.buttons[i] = { pressed: true, value: 1 }; ++window.qvPad.timestamp; }, index);
      await page.waitForTimeout(150);
      await page.evaluate((i) => { window.qvPad.buttons[i] = { pressed: false, value: 0 }; ++window.qvPad.timestamp; }, index);
      await page.waitForTimeout(150);
    };
    await padButton(9);
    await waitForState(page, (x) => !x.director.paused && !hasNode(x, "PauseLayer"), "Continue by the pad's Start");
    await page.waitForTimeout(300);
    await padButton(9);
    await waitForState(page, (x) => x.director.paused && hasNode(x, "PauseLayer"), "the pause by the pad's Start");

    // The settings by the keys from the pause panel: Down to Settings, Enter, Left three times on the
    // focused music slider, Escape; the page's store keeps 70 %.
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await waitForState(page, (x) => hasNode(x, "SettingsLayer") && x.focus && x.focus.image.startsWith("setbar"),
                       "the settings panel by the keys, the music slider focused");
    for (let i = 0; i < 3; ++i) await page.keyboard.press("ArrowLeft");
    s = await waitForState(page, (x) => x.store.musicvolume === 70, "the music at 70 % by Left three times");
    check(s.focus && s.focus.image === "setbar7.png", "Left steps the focused music slider and keeps the focus");
    await page.keyboard.press("Escape");
    await waitForState(page, (x) => !hasNode(x, "SettingsLayer") && hasNode(x, "PauseLayer"),
                       "Escape closes the settings over the pause panel");
    check(true, "the settings by the keys in the browser: stored, and Escape returns to the pause panel");
    if (out) {
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.waitForTimeout(300);
      fs.writeFileSync(path.join(out, "keys-pause-1280x800.png"), await page.screenshot({ type: "png" }));
    }
    check(errors.length === 0, `the keys' page reported no errors${errors.length ? ": " + errors.join("; ") : ""}`);
  } finally {
    if (context) await context.close();
    served.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// ----- the run

// Two tabs playing at once: the field offset ("highcol") belongs to the level each tab is playing. What
// another tab stores comes in through the storage event (its progress), but never its offset, which
// would move this tab's field by the other's advances.
async function checkTwoTabsPlaying(context, url) {
  const playing = await context.newPage();
  await playing.goto(url + "?level=1");
  await playing.waitForFunction(() => document.documentElement.dataset.game === "running", null, { timeout: 60000 });
  const s = await waitForState(playing, (x) => x.game && !x.director.transitioning, "the play scene");
  const own = s.game.highcol;
  const key = await playing.evaluate(() => Object.keys(localStorage).find((k) => k.endsWith(".store")));
  const other = await context.newPage();
  await other.goto(url);
  await other.waitForFunction(() => document.documentElement.dataset.game === "running", null, { timeout: 60000 });
  // The other tab's save after two advances of its own field, with a level won.
  const values = { ...s.store, highcol: own + 92, maxlevelpop: (s.store.maxlevelpop || 1) + 1 };
  await other.evaluate(([k, text]) => localStorage.setItem(k, text), [key, storeText(values)]);
  const after = await waitForState(playing, (x) => x.store.maxlevelpop === values.maxlevelpop,
                                   "the other tab's progress to come in through the storage event");
  check(after.game.highcol === own && after.store.highcol === own,
        `two tabs playing: each keeps its own field offset (${own}, not ${after.game.highcol})`);
  await other.close();
  await playing.close();
}

// WebGL, asked for outright: the canvas placed as on the 2D canvas, the start screen, the transitions
// to a level, the level's picture, its partial frames and a shot. Then ?renderer=cpu and an unknown value.
async function checkGlAndAskedWays(context, url, out) {
  const { page, errors } = await openGame(context, url + "?renderer=gl");
  await page.setViewportSize({ width: DESIGN.width, height: DESIGN.height });  // the start screen fills it
  await page.waitForFunction(() => document.getElementById("canvas").width === innerWidth);
  check((await drawingOf(page)) === "gl", "?renderer=gl draws with WebGL");
  checkCanvasBox(await canvasBox(page), "with WebGL");
  await checkStartScreenPixels(page, out, "start-asked");
  await clickDesign(page, 240, 415);
  await waitForScreen(page, "LayerThemeSelect");
  await clickDesign(page, 240, 400);
  await waitForScreen(page, "LevelSelectLayer");
  await clickDesign(page, 240, 525);
  // (The level list is where the progress so far leaves it: the level under the finger may be another.)
  let s = await waitForState(page, (x) => x.game && !x.director.transitioning, "a level with WebGL");
  await waitForState(page, (x) => x.frame >= s.frame + 30, "the level settled");
  checkShape(await compareDesignRect(page, false), `level ${s.game.level} with WebGL`);
  await checkPartialFrames(page, `level ${s.game.level} with WebGL`);
  await page.waitForTimeout(600);
  s = await state(page);
  await clickDesign(page, 240, 600);
  const after = await waitForState(page, (x) => x.game.shotCount === s.game.shotCount + 1 && !x.game.flying,
                                   "the shot to land with WebGL");
  check(after.game.board.join("\n") !== s.game.board.join("\n"), "with WebGL a shot changes the field");
  check(errors.length === 0, `with WebGL the page reported no errors${errors.length ? ": " + errors.join("; ") : ""}`);
  await page.close();

  const asked = await openGame(context, url + "?renderer=cpu");
  check((await drawingOf(asked.page)) === "canvas", "?renderer=cpu draws on the 2D canvas");
  await asked.page.close();
  const odd = await context.newPage();
  const warnings = [];
  odd.on("console", (m) => { if (m.type() === "warning") warnings.push(m.text()); });
  await odd.goto(url + "?renderer=vulkan");
  await odd.waitForFunction(() => document.documentElement.dataset.game === "running", null, { timeout: 60000 });
  check(warnings.filter((w) => /renderer= is gl or cpu, not 'vulkan'/.test(w)).length === 1 &&
        (await drawingOf(odd)) === "canvas",
        "an unknown ?renderer= is named in one warning and the page chooses its way itself");
  await odd.close();

  // A browser whose WebAssembly has no vector instructions is told so, and the program is not loaded.
  const old = await context.newPage();
  await old.addInitScript(() => {
    const validate = WebAssembly.validate;
    WebAssembly.validate = (bytes) => (Array.from(bytes).includes(253) ? false : validate(bytes));
  });
  await old.goto(url);
  await old.waitForFunction(() => document.documentElement.dataset.game === "failed", null, { timeout: 15000 });
  const said = await old.evaluate(() => document.getElementById("status").textContent);
  const loaded = await old.evaluate(() => document.querySelectorAll("body script[src]").length);
  check(/too old to run Quorvantile/.test(said) && loaded === 0,
        `a browser without WebAssembly's vector instructions is told so plainly ("${said}") and gets no program`);
  await old.close();
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  if (args.out) fs.mkdirSync(args.out, { recursive: true });
  if (!fs.existsSync(CHROMIUM)) fail(`${CHROMIUM} is missing (apt-get install chromium)`);
  const server = await serve(args.build);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "qv-chromium-"));
  const flags = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync",
    // WebGL on the software renderer.
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    // Sound waits for a gesture, as in any browser.
    "--autoplay-policy=user-gesture-required",
  ];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  let context = null;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      args: flags,
      ignoreDefaultArgs: ["--mute-audio"],
      viewport: { width: DESIGN.width, height: DESIGN.height },
      deviceScaleFactor: 1,
      hasTouch: true,
    });
    const ordinary = await countBytes(context, context.pages()[0] || (await context.newPage()));
    const { page, errors } = await openGame(context, server.url);
    console.log(`# first visit with the ordinary pictures: ${kilobytes(ordinary.bytes)} fetched`);
    await checkPage(page, server.url);
    await checkStartScreenPixels(page, args.out);
    await checkSound(page);
    const store = await checkPlaying(page, args.out);
    await checkReload(page, store);
    await checkBackKey(page);
    await checkLevelAndDamagedFile(context, server.url);
    await checkLevelCode(context, server.url);
    await checkMyLevels(context, server.url);
    await checkShapes(context, server.url, args.out);
    await checkTwoTabs(context, await context.newPage(), server.url);  // it leaves a level won
    await checkTwoTabsPlaying(context, server.url);
    await checkGlAndAskedWays(context, server.url, args.out);
    check(errors.length === 0, `the page reported no errors${errors.length ? ": " + errors.join("; ") : ""}`);
    await context.close();
    context = null;
    await checkKeysAndFocus(args.build, flags, args.out);
    await checkPhone(args.build, flags, args.out);
    console.log("web test: every check passed");
  } finally {
    if (context) await context.close();
    server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(`not ok - ${e.message}`);
  process.exit(1);
});
