// Whole-browser figures of the browser build in headless chromium (WebGL on the software renderer, as on
// any machine whose GPU the browser does not use), printed at the end for each way of drawing measured
// (--renderer: the one the page chooses for this browser, the game's own rasteriser on a 2D canvas there,
// by default; gl or cpu forced with ?renderer=; a list such as chosen,gl measures them in turn, round by
// round; each line names the way that ran):
//
//   - CPU seconds per wall second of all of chromium's processes while level 1 plays with a shot every
//     1.5 s (at the frames of bench/burst_script.py's script; the aims chosen in the page, every other
//     shot bursting a group, see playTaps), beside the floor: the same chromium showing a bare page whose WebGL canvas of the same size is
//     cleared every frame; on a phone viewport (390 x 844 at 3 device pixels, the sharp pictures) and a
//     desktop one (1280 x 800 at 1); rounds alternate game and floor, medians are printed (goal: at most
//     1.5 times the floor on both);
//   - the share of frames drawn at all and of the picture's pixels drawn again in play, and the calls into
//     the browser of a drawn frame (GL draw calls, or boxes put on the 2D canvas);
//   - peak memory (VmHWM) of the tab's renderer process and of the GPU process;
//   - the first frame on a first visit (a fresh profile; goal at most 0.25 s), on both viewports;
//   - a tap on Play, on the first theme and on level 1 to the end of the first frame of the screen
//     transition it starts (goal: at most two frames, 33 ms).
//
//   node bench/web_cpu.mjs [BUILD_WEB] [--native BUILD] [--seconds S] [--rounds N] [--renderer chosen|gl|cpu[,...]]
//                          [--first-visit]
//
// BUILD_WEB defaults to build-web (bash tools/web.sh), BUILD (the desktop build, for the script) to build.
// --first-visit measures only the first frame on a first visit (QV_BENCH_FIRST_VISITS of them, 5 unless
// set): no level is played, no tap timed, and no desktop build is needed. QV_BENCH_NO_PLAY=1 leaves out the
// level's rounds, QV_BENCH_NO_TAPS=1 the taps, QV_BENCH_VIEWPORTS=phone (or desktop) the other viewport;
// the taps are timed on QV_BENCH_TAP_RUNS fresh pages (5 unless set) and their medians printed.
// CPU is read from /proc (utime + stime of every process below this one, the server aside) from 5 s
// into the level to its end.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { chromium } = createRequire(path.join(ROOT, "tests", "web", "package.json"))("playwright-core");
const CHROMIUM = process.env.QV_CHROMIUM || "/usr/bin/chromium";
const DESIGN = { width: 480, height: 800 };
const CLOCK_START_MS = 1700000000 * 1000;  // burst_script.py's default clock start
const WARM_SECONDS = 5;
const REPLAY = { x: 320, y: 310 };  // the lost level's Replay button (as in bench/burst_script.py)
const TICKS = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim());
const VIEWPORTS = {
  phone: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  desktop: { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
};
const FLAGS = [
  "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
  "--autoplay-policy=no-user-gesture-required",
];
if (process.getuid && process.getuid() === 0) FLAGS.push("--no-sandbox");

function parseArgs(argv) {
  const a = { build: "build-web", native: "build", seconds: 25, rounds: 3, renderers: ["chosen"], firstVisit: false };
  const positional = [];
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === "--native") a.native = argv[++i];
    else if (argv[i] === "--seconds") a.seconds = Number(argv[++i]);
    else if (argv[i] === "--rounds") a.rounds = Number(argv[++i]);
    else if (argv[i] === "--renderer") a.renderers = String(argv[++i]).split(",");
    else if (argv[i] === "--first-visit") a.firstVisit = true;
    else positional.push(argv[i]);
  }
  if (positional.length > 1) throw new Error(`unexpected argument '${positional[1]}'`);
  if (positional.length) a.build = positional[0];
  if (!(a.seconds > WARM_SECONDS + 5) || !(a.rounds >= 1)) throw new Error("--seconds must exceed 10 and --rounds be 1 or more");
  for (const r of a.renderers)
    if (!["chosen", "gl", "cpu"].includes(r)) throw new Error(`--renderer takes chosen, gl or cpu (or a list of them), not '${r}'`);
  for (const f of ["index.html", "quorvantile.wasm", "data-2x.data"])
    if (!fs.existsSync(path.join(a.build, f))) throw new Error(`${a.build}/${f} is missing: build it with tools/web.sh`);
  if (!a.firstVisit && !fs.existsSync(path.join(a.native, "quorvantile"))) throw new Error(`${a.native}/quorvantile is missing: the aims need the desktop build`);
  return a;
}

// ----- the shots: burst_script.py's script as taps at times from the level's start

function burstTaps(native, seconds) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "qv-webbench-")), "burst.txt");
  const out = execFileSync("python3", [path.join(ROOT, "bench", "burst_script.py"), path.join(native, "quorvantile"), file,
                                       "--seconds", String(seconds)]).toString().trim();
  console.log(`# ${out}`);
  const taps = [];
  let frame = 0;
  for (const line of fs.readFileSync(file, "utf8").split("\n")) {
    const words = line.replace(/#.*/, "").trim().split(/\s+/);
    if (words[0] === "frames") frame += Number(words[1]);
    else if (words[0] === "tap") {
      taps.push({ frame, x: Number(words[1]), y: Number(words[2]) });
      frame += 1;
    } else if (words[0]) throw new Error(`burst script: unexpected line '${line}'`);
  }
  return taps;
}

// ----- processes

function children() {
  const byParent = new Map();
  for (const d of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!byParent.has(ppid)) byParent.set(ppid, []);
      byParent.get(ppid).push(Number(d));
    } catch {
      // gone meanwhile
    }
  }
  return byParent;
}

function descendants(root, skip) {
  const byParent = children();
  const out = [];
  const todo = [...(byParent.get(root) || [])];
  while (todo.length) {
    const pid = todo.pop();
    if (skip.has(pid)) continue;
    out.push(pid);
    todo.push(...(byParent.get(pid) || []));
  }
  return out;
}

function cpuTicks(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return Number(f[11]) + Number(f[12]);  // utime, stime
  } catch {
    return 0;
  }
}

// CPU ticks of every chromium process now, by pid (a process that ends between two readings keeps its
// last one, so nothing it spent is lost).
function readCpu(skip, into = new Map()) {
  for (const pid of descendants(process.pid, skip)) into.set(pid, cpuTicks(pid));
  return into;
}

function sumTicks(before, after) {
  let t = 0;
  for (const [pid, ticks] of after) t += ticks - (before.get(pid) || 0);
  return t;
}

// The same by kind of process: the browser, the renderer (the page's script, the game, WebGL's calls),
// the GPU process (the software WebGL and the compositor), the utilities (audio, network).
function ticksByKind(before, after) {
  const out = {};
  for (const [pid, ticks] of after) {
    let kind = "browser";
    try {
      const m = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, "utf8"));
      if (m) kind = m[1];
      const sub = /--utility-sub-type=([A-Za-z.]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, "utf8"));
      if (sub) kind = sub[1].split(".").slice(-1)[0];
    } catch {
      kind = "ended";
    }
    out[kind] = (out[kind] || 0) + ticks - (before.get(pid) || 0);
  }
  return out;
}

function kinds(byKind, seconds) {
  return Object.entries(byKind).filter(([, t]) => t > 0).sort((a, b) => b[1] - a[1])
    .map(([k, t]) => `${k} ${(t / TICKS / seconds).toFixed(2)}`).join(", ");
}

function peakMemory(skip) {
  const out = { renderer: 0, gpu: 0 };
  for (const pid of descendants(process.pid, skip)) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
      const hwm = Number((/VmHWM:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, "utf8")) || [0, 0])[1]) / 1024;
      if (cmd.includes("--type=renderer")) out.renderer = Math.max(out.renderer, hwm);
      else if (cmd.includes("--type=gpu-process")) out.gpu = Math.max(out.gpu, hwm);
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

// ----- the page

function sleepUntil(ms) {
  return new Promise((resolve) => setTimeout(resolve, Math.max(0, ms - Date.now())));
}

function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(ROOT, "web", "serve.py"), folder, "--port", "0", "--quiet"],
                         { stdio: ["ignore", "pipe", "inherit"] });
    server.on("exit", (code) => reject(new Error(`the server ended (status ${code})`)));
    server.stdout.on("data", (data) => {
      const m = /http:\/\/\S+/.exec(String(data));
      if (m) resolve({ url: m[0], pid: server.pid, stop: () => server.kill() });
    });
  });
}

async function launch(kind) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "qv-webbench-profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM, headless: true, args: FLAGS, ...VIEWPORTS[kind],
  });
  // The wall clock starts where the aims were chosen, so the level deals the same bubbles.
  await context.addInitScript((start) => {
    const now = Date.now.bind(Date);
    const offset = start - now();
    Date.now = () => now() + offset;
  }, CLOCK_START_MS);
  return { context, page: context.pages()[0] || (await context.newPage()),
           close: async () => { await context.close(); fs.rmSync(profile, { recursive: true, force: true }); } };
}

async function drawStats(page) {
  return page.evaluate(() => {
    const p = Module._qv_drawStats();
    const s = Array.from(Module.HEAPF64.subarray(p >> 3, (p >> 3) + 7));
    return { frames: s[0], drawn: s[1], lastShare: s[2], shares: s[3], transitioning: s[4] === 1, drawCalls: s[6] };
  });
}

function designToPage(v, x, y) {
  const k = Math.min(v.width / DESIGN.width, v.height / DESIGN.height);
  const w = Math.round(DESIGN.width * k), h = Math.round(DESIGN.height * k);
  return [Math.floor((v.width - w) / 2) + (x / DESIGN.width) * w, Math.floor((v.height - h) / 2) + (1 - y / DESIGN.height) * h];
}

async function tapDesign(page, kind, x, y) {
  const [px, py] = designToPage(VIEWPORTS[kind].viewport, x, y);
  if (VIEWPORTS[kind].hasTouch) await page.touchscreen.tap(px, py);
  else await page.mouse.click(px, py);
}

// The page's address for a way of drawing (chosen: the page's own choice), with `query` ("a=b&c=d") too.
function pageUrl(url, renderer, query = "") {
  const words = [renderer === "chosen" ? "" : `renderer=${renderer}`, query].filter(Boolean);
  return url + (words.length ? "?" + words.join("&") : "");
}

// Waits for the game to run; the way of drawing it runs with ("gl" or "canvas").
async function waitRunning(page) {
  await page.waitForFunction(() => document.documentElement.dataset.game, null, { timeout: 60000 });
  const outcome = await page.evaluate(() => document.documentElement.dataset.game);
  if (outcome !== "running") throw new Error(`the game did not start (${outcome})`);
  return page.evaluate(() => document.documentElement.dataset.drawing || "gl");
}

// Plays the shots in the page at the game frames the script fires them (the script's frames count from
// the launch, as the game's do), so a slow frame delays a shot as it would in the script; a finger's touch
// events on the phone, the mouse's on the desktop.
//
// The aims are chosen in the page, with the browser's own game: it deals other bubbles than the desktop's
// (its C library draws other random numbers), so the script's aims would seldom burst there and the level
// would be lost. Before each shot the finger is put down and moved over AIM_COUNT aims on the script's arc,
// one a frame, reading the landing cell the aiming guide names for each; it fires where, as in the script,
// every other shot bursts the smallest group it can and the others burst nothing and land highest. A lost
// level is started again with its Replay button, as the script does. (The sweep reads the game's state
// once a frame for a fifth of the frames: a cost the game does not have in play, counted with it.)
const AIM_COUNT = 20;
function shotFrames(taps) {
  const swap = { x: 376, y: 129 };  // bench/burst_script.py's swap and Replay taps are not shots
  return taps.filter((t) => !(t.x === swap.x && t.y === swap.y) && !(t.x === REPLAY.x && t.y === REPLAY.y))
    .map((t) => t.frame);
}

async function playTaps(page, kind, taps) {
  const aims = [];
  for (let i = 0; i < AIM_COUNT; ++i) {
    const a = ((14 + (152 * i) / (AIM_COUNT - 1)) * Math.PI) / 180;  // the script's arc over the cannon
    aims.push({ x: Math.round(240 + 225 * Math.cos(a)), y: Math.round(115 + 320 * Math.sin(a)) });
  }
  await page.evaluate(({ shots, aims, touch, design, replay }) => {
    const canvas = Module.canvas;
    window.qvReplays = 0;
    window.qvBursting = 0;
    const at = (x, y) => {  // the design is fitted into the window (the canvas covers only its part)
      const k = Math.min(innerWidth / design.width, innerHeight / design.height);
      const w = Math.round(design.width * k), h = Math.round(design.height * k);
      return [Math.floor((innerWidth - w) / 2) + (x / design.width) * w,
              Math.floor((innerHeight - h) / 2) + (1 - y / design.height) * h];
    };
    const send = (type, p) => {  // type: down, move, up
      const [cx, cy] = at(p.x, p.y);
      if (!touch) {
        const name = { down: "mousedown", move: "mousemove", up: "mouseup" }[type];
        canvas.dispatchEvent(new MouseEvent(name, { clientX: cx, clientY: cy, button: 0, buttons: type === "up" ? 0 : 1,
                                                    bubbles: true, cancelable: true }));
        return;
      }
      const t = new Touch({ identifier: 7, target: canvas, clientX: cx, clientY: cy, pageX: cx, pageY: cy });
      const held = type !== "up";
      canvas.dispatchEvent(new TouchEvent({ down: "touchstart", move: "touchmove", up: "touchend" }[type], {
        touches: held ? [t] : [], targetTouches: held ? [t] : [], changedTouches: [t], bubbles: true, cancelable: true }));
    };
    // The group of `kind` a bubble landing in `cell` joins (odd rows sit half a bubble to the right).
    const groupAt = (board, cell, kind) => {
      const seen = new Set([cell.join()]);
      const todo = [cell];
      let size = 0;
      while (todo.length) {
        const [r, c] = todo.pop();
        const side = r % 2 ? [0, 1] : [-1, 0];
        for (const [dr, dc] of [[0, -1], [0, 1], [-1, side[0]], [-1, side[1]], [1, side[0]], [1, side[1]]]) {
          const n = [r + dr, c + dc];
          if (seen.has(n.join()) || !board[n[0]] || board[n[0]][n[1]] !== kind) continue;
          seen.add(n.join());
          ++size;
          todo.push(n);
        }
      }
      return size + 1;
    };
    const frame = () => Module.HEAPF64[Module._qv_drawStats() >> 3];
    const game = () => JSON.parse(Module.UTF8ToString(Module._qv_stateJson())).game;
    let next = 0, phase = "wait", i = 0, best = null, upAt = -1;
    const tick = () => {
      const f = frame();
      if (phase === "replay" && f >= upAt) {
        send("up", replay);
        phase = "wait";
      } else if (phase === "wait" && next < shots.length && f >= shots[next] - aims.length - 1) {
        const g = game();
        if (g && g.gameOver) {
          ++window.qvReplays;
          ++next;
          send("down", replay);
          phase = "replay";
          upAt = f + 1;
        } else if (g && g.ready && !g.flying) {
          phase = "sweep";
          i = 0;
          best = null;
          send("down", aims[0]);
        }
      } else if (phase === "sweep") {
        const g = game();
        if (!g || g.gameOver) {
          send("up", aims[Math.max(0, i - 1)]);
          phase = "wait";
        } else {
          if (g.aim && g.ready) {
            const bursting = next % 2 === 0;
            const size = groupAt(g.board, g.aim.cell, String(g.ready.kind % 10));
            // Lower is better: the wanted kind of shot first, then the smallest group or the highest cell.
            const score = [(size >= 3) !== bursting ? 1 : 0, bursting ? size : g.aim.cell[0]];
            if (!best || score[0] < best.score[0] || (score[0] === best.score[0] && score[1] < best.score[1]))
              best = { score, aim: aims[i], bursts: size >= 3 };
          }
          if (++i < aims.length) send("move", aims[i]);
          else {
            send("move", (best || { aim: aims[aims.length - 1] }).aim);
            phase = "fire";
          }
        }
      } else if (phase === "fire") {
        send("up", (best || { aim: aims[aims.length - 1] }).aim);
        if (best && best.bursts) ++window.qvBursting;
        ++next;
        phase = "wait";
      }
      if (next < shots.length || phase !== "wait") requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }, { shots: shotFrames(taps), aims, touch: VIEWPORTS[kind].hasTouch, design: DESIGN, replay: REPLAY });
}

// Level 1 with the shots; CPU from WARM_SECONDS into the level to its end.
async function playLevel(url, renderer, kind, taps, seconds, skip) {
  const b = await launch(kind);
  try {
    await b.page.goto(pageUrl(url, renderer, ["level=1", process.env.QV_BENCH_QUERY].filter(Boolean).join("&")));
    const drawing = await waitRunning(b.page);
    const start = Date.now();
    await playTaps(b.page, kind, taps.filter((t) => t.frame < seconds * 60));
    await sleepUntil(start + WARM_SECONDS * 1000);
    const [cpu0, stats0, t0] = [readCpu(skip), await drawStats(b.page), Date.now()];
    await sleepUntil(start + seconds * 1000);
    const [cpu1, stats1, t1] = [readCpu(skip, new Map(cpu0)), await drawStats(b.page), Date.now()];
    const frames = stats1.frames - stats0.frames, drawn = stats1.drawn - stats0.drawn;
    const memory = peakMemory(skip);
    const s = await b.page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._qv_stateJson())).game);
    return { cpu: sumTicks(cpu0, cpu1) / TICKS / ((t1 - t0) / 1000), kinds: kinds(ticksByKind(cpu0, cpu1), (t1 - t0) / 1000),
             drawing, frames, drawnShare: drawn / frames, pixelShare: (stats1.shares - stats0.shares) / frames, memory,
             callsPerDrawn: (stats1.drawCalls - stats0.drawCalls) / Math.max(1, drawn),
             shots: s ? s.shotCount - 1 : -1, replays: await b.page.evaluate(() => window.qvReplays),
             bursting: await b.page.evaluate(() => window.qvBursting) };
  } finally {
    await b.close();
  }
}

const BARE_PAGE = `<!doctype html><html><head><meta name="viewport" content="width=device-width, initial-scale=1">
<style>html,body{margin:0;height:100%;overflow:hidden}canvas{position:fixed;inset:0;width:100%;height:100%}</style></head>
<body><canvas id="c"></canvas><script>
const c = document.getElementById("c");
c.width = Math.round(innerWidth * devicePixelRatio);
c.height = Math.round(innerHeight * devicePixelRatio);
const gl = c.getContext("webgl", { alpha: false, antialias: false, depth: false, stencil: false });
function frame() { gl.clearColor(0.07, 0.09, 0.16, 1); gl.clear(gl.COLOR_BUFFER_BIT); requestAnimationFrame(frame); }
requestAnimationFrame(frame);
</script></body></html>`;

async function playFloor(kind, seconds, skip) {
  const b = await launch(kind);
  try {
    await b.page.setContent(BARE_PAGE);
    await b.page.waitForTimeout(WARM_SECONDS * 1000);
    const [cpu0, t0] = [readCpu(skip), Date.now()];
    await b.page.waitForTimeout((seconds - WARM_SECONDS) * 1000);
    const [cpu1, t1] = [readCpu(skip, new Map(cpu0)), Date.now()];
    return { cpu: sumTicks(cpu0, cpu1) / TICKS / ((t1 - t0) / 1000), kinds: kinds(ticksByKind(cpu0, cpu1), (t1 - t0) / 1000),
             memory: peakMemory(skip) };
  } finally {
    await b.close();
  }
}

async function firstFrame(url, renderer, kind) {
  const b = await launch(kind);
  try {
    await b.page.goto(pageUrl(url, renderer));
    await waitRunning(b.page);
    await b.page.waitForFunction(() => document.documentElement.dataset.firstFrame, null, { timeout: 30000 });
    return Number(await b.page.evaluate(() => document.documentElement.dataset.firstFrame)) / 1000;
  } finally {
    await b.close();
  }
}

// From the tap's release (the game answers a button on release) to the end of the first frame in which
// the transition it starts runs (or the next screen shows, where it comes without one); in the page, so nothing of the automation's own latency counts.
async function tapToTransition(page, kind, what, x, y) {
  await page.evaluate(() => {
    const p0 = Module._qv_drawStats();
    const scene = Module.HEAPF64[(p0 >> 3) + 5];
    window.qvTap = { released: 0, seen: 0 };
    const up = (e) => { if (!window.qvTap.released) window.qvTap.released = e.timeStamp; };
    window.addEventListener("touchend", up, { capture: true, once: true });
    window.addEventListener("mouseup", up, { capture: true, once: true });
    const look = () => {
      // After the frame's callbacks (the game's among them), before the next frame.
      setTimeout(() => {
        const p = Module._qv_drawStats();
        const changed = Module.HEAPF64[(p >> 3) + 4] === 1 || Module.HEAPF64[(p >> 3) + 5] !== scene;
        if (window.qvTap.released && changed) window.qvTap.seen = performance.now();
        else requestAnimationFrame(look);
      }, 0);
    };
    requestAnimationFrame(look);
  });
  await tapDesign(page, kind, x, y);
  await page.waitForFunction(() => window.qvTap.seen > 0, null, { timeout: 10000, polling: 50 }).catch(async () => {
    const s = await page.evaluate(() => JSON.stringify(window.qvTap));
    throw new Error(`the tap on ${what} started no transition (${s})`);
  });
  const t = await page.evaluate(() => window.qvTap.seen - window.qvTap.released);
  await page.waitForFunction(() => {
    const p = Module._qv_drawStats();
    return Module.HEAPF64[(p >> 3) + 4] === 0;
  }, null, { timeout: 10000, polling: 50 });
  await page.waitForTimeout(800);  // the new screen settles (its buttons answer)
  return t;
}

async function taps(url, renderer, kind) {
  const b = await launch(kind);
  try {
    await b.page.goto(pageUrl(url, renderer));
    await waitRunning(b.page);
    await b.page.waitForTimeout(1500);
    return { play: await tapToTransition(b.page, kind, "Play", 240, 415),
             theme: await tapToTransition(b.page, kind, "the first theme", 240, 400),
             level: await tapToTransition(b.page, kind, "level 1", 240, 525) };
  } finally {
    await b.close();
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const range = (xs) => `${Math.min(...xs).toFixed(2)}-${Math.max(...xs).toFixed(2)}`;

async function main() {
  const a = parseArgs(process.argv.slice(2));
  if (!fs.existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is missing (apt-get install chromium)`);
  const shots = a.firstVisit ? [] : burstTaps(a.native, a.seconds);
  const server = await serve(a.build);
  const skip = new Set([server.pid]);
  try {
    for (const kind of (process.env.QV_BENCH_VIEWPORTS || "phone,desktop").split(",")) {
      const v = VIEWPORTS[kind];
      const name = `${kind} (${v.viewport.width} x ${v.viewport.height} at ${v.deviceScaleFactor})`;
      // Round by round: each way of drawing, then the floor.
      const games = new Map(a.renderers.map((r) => [r, []])), floors = [];
      for (let r = 0; r < a.rounds && !a.firstVisit && !process.env.QV_BENCH_NO_PLAY; ++r) {
        for (const renderer of a.renderers) games.get(renderer).push(await playLevel(server.url, renderer, kind, shots, a.seconds, skip));
        floors.push(await playFloor(kind, a.seconds, skip));
        const f = floors[r];
        for (const renderer of a.renderers) {
          const g = games.get(renderer)[r];
          console.log(`# ${name} round ${r + 1}, ${renderer} (drawn with ${g.drawing}): game ${g.cpu.toFixed(3)} CPU s per s (${g.replays ? g.replays + " taps on Replay, then " : ""}${g.shots} shots, ${g.bursting} aimed to burst, ` +
                      `${(g.drawnShare * 100).toFixed(0)}% of ${g.frames} frames drawn, ${(g.pixelShare * 100).toFixed(1)}% of the pixels, ${g.callsPerDrawn.toFixed(1)} calls a drawn frame), ` +
                      `floor ${f.cpu.toFixed(3)}: ${(g.cpu / f.cpu).toFixed(2)} times`);
          console.log(`#   by process: game ${g.kinds}; floor ${f.kinds}`);
        }
      }
      for (const renderer of a.renderers) {
        const runs = games.get(renderer);
        const ratios = runs.map((g, i) => g.cpu / floors[i].cpu);
        const first = [];
        for (let i = 0; i < Number(process.env.QV_BENCH_FIRST_VISITS || 5); ++i) first.push(await firstFrame(server.url, renderer, kind));
        // Taps are timed on a few fresh pages (QV_BENCH_TAP_RUNS, 5 unless set): medians of each.
        let t = null;
        if (!a.firstVisit && !process.env.QV_BENCH_NO_TAPS) {
          const all = [];
          for (let i = 0; i < Number(process.env.QV_BENCH_TAP_RUNS || 5); ++i) all.push(await taps(server.url, renderer, kind));
          t = {};
          for (const key of ["play", "theme", "level"]) t[key] = median(all.map((x) => x[key]));
          t.ranges = ["play", "theme", "level"].map((key) => `${Math.min(...all.map((x) => x[key])).toFixed(0)}-${Math.max(...all.map((x) => x[key])).toFixed(0)}`);
        }
        const drawing = runs.length ? runs[0].drawing : "?";
        console.log(`${name}, ${renderer}${runs.length ? ` (drawn with ${drawing})` : ""}:`);
        if (runs.length) {
          const calls = drawing === "canvas" ? "boxes put on the canvas" : "GL draw calls";
          console.log(`  CPU per wall second, level 1 with a shot every 1.5 s: ${median(runs.map((g) => g.cpu)).toFixed(3)} ` +
                      `(${range(runs.map((g) => g.cpu))}); the floor ${median(floors.map((f) => f.cpu)).toFixed(3)} ` +
                      `(${range(floors.map((f) => f.cpu))}): ${median(ratios).toFixed(2)} times (${range(ratios)}; goal <= 1.5)`);
          console.log(`  frames drawn at all ${(median(runs.map((g) => g.drawnShare)) * 100).toFixed(0)}%, ` +
                      `pixels drawn again ${(median(runs.map((g) => g.pixelShare)) * 100).toFixed(1)}% a frame, ` +
                      `${median(runs.map((g) => g.callsPerDrawn)).toFixed(1)} ${calls} a drawn frame`);
          console.log(`  peak memory: the tab ${median(runs.map((g) => g.memory.renderer)).toFixed(0)} MiB, the GPU process ` +
                      `${median(runs.map((g) => g.memory.gpu)).toFixed(0)} MiB (the floor: ${median(floors.map((f) => f.memory.renderer)).toFixed(0)} ` +
                      `and ${median(floors.map((f) => f.memory.gpu)).toFixed(0)} MiB)`);
        }
        console.log(`  first frame on a first visit: ${median(first).toFixed(3)} s (${range(first)}; goal <= 0.25)`);
        if (t)
          console.log(`  tap to the first frame of its transition: Play ${t.play.toFixed(0)} ms, the theme ${t.theme.toFixed(0)} ms, ` +
                      `level 1 ${t.level.toFixed(0)} ms (medians; ranges ${t.ranges.join(", ")} ms; goal <= 33)`);
      }
    }
  } finally {
    server.stop();
  }
}

main().catch((e) => {
  console.error(`web_cpu: ${e.message}`);
  process.exit(1);
});
