// The page's figures in Debian's headless Chromium, as rows of scripts/bench's table: the first
// frame after navigation from 127.0.0.1 with the 1x pictures, the heaviest board's frames against
// a raw WebGL2 loop drawing the same quads, the draw calls of a frame of the three-star popup,
// the WebAssembly memory through the ten levels at pixel ratio 2, and the module's size gzipped.
//   node bench/web/page-bench.js      (run by scripts/bench --web)
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { openBrowser, site } = require("../../tests/web/browser.js");
const {
  guidePointsOfLevel,
  levelOneGuidePoints,
  levelGoals,
  trailInView,
  fingerWay,
} = require("../../tests/web/level.js");
const {
  kTouchScreen,
  traced,
  tap,
  drag,
  sleep,
  shown,
  openLevel,
  openLevelOne,
} = require("../../tests/web/play.js");
const { installFrameProbe } = require("./frame-probe.js");
const { onCanvas, way, tapView, openCorner, kTry } = require("../../tests/web/corner.js");

const kRuns = 10;

function row(measure, value, goal, met, raw = "-", ratio = "-") {
  const verdict = met === null ? "-" : met ? "met" : "MISSED";
  console.log(["web", measure, value, raw, ratio, goal, verdict].join("\t"));
}

const median = (values) => percentile(values, 0.5);
function percentile(values, fraction) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(fraction * sorted.length) - 1))];
}

async function firstFrames(browser) {
  const times = [];
  for (let run = 0; run < kRuns; ++run) {
    const page = await browser.browser.newPage();
    // From the network every time: neither the HTTP cache nor the service worker that the first
    // load registered answers.
    await page.setCacheEnabled(false);
    await page.setBypassServiceWorker(true);
    // 1024 x 768 at ratio 1 draws with the 1x pictures.
    await page.setViewport({ width: 1024, height: 768 });
    let fromWorker = 0;
    page.on("response", (response) => {
      if (response.fromServiceWorker()) ++fromWorker;
    });
    await page.goto(browser.origin + "/");
    await page.waitForFunction("window.ftFirstFrameAt", { polling: 10, timeout: 30000 });
    times.push(await page.evaluate(() => window.ftFirstFrameAt));
    await page.close();
    if (fromWorker > 0)
      throw new Error(`load ${run + 1}: ${fromWorker} files came from the service worker`);
  }
  return times.sort((a, b) => a - b);
}

// Counts WebGL's draw calls, with their picture and blend, frame by frame (before the page's
// scripts run).
function countDraws() {
  const gl = WebGL2RenderingContext.prototype;
  const ids = new WeakMap();
  let textures = 0;
  let texture = 0;
  let blend = "";
  window.ftFrames = [[]];
  const frame = () => {
    window.ftFrames.push([]);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const bindTexture = gl.bindTexture;
  gl.bindTexture = function (target, object) {
    if (object && !ids.has(object)) ids.set(object, ++textures);
    texture = object ? ids.get(object) : 0;
    return bindTexture.apply(this, arguments);
  };
  const blendFuncSeparate = gl.blendFuncSeparate;
  gl.blendFuncSeparate = function () {
    blend = Array.from(arguments).join(",");
    return blendFuncSeparate.apply(this, arguments);
  };
  const drawArrays = gl.drawArrays;
  gl.drawArrays = function () {
    window.ftFrames[window.ftFrames.length - 1].push(`${texture}|${blend}`);
    return drawArrays.apply(this, arguments);
  };
}

// Plays level 1 to the three-star popup and counts the draw calls of its frames once the stars
// stand: the median a frame and whether any call repeats the picture and blend of the one before.
async function popupDrawCalls(browser) {
  const page = await browser.browser.newPage();
  await page.evaluateOnNewDocument(countDraws);
  await page.setViewport({ width: 1024, height: 768, hasTouch: true });
  await page.goto(`${browser.origin}/?trace`);
  const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
  await sleep(2700);
  const board = await openLevelOne(page, title);
  await drag(page, fingerWay(trailInView(levelOneGuidePoints(), 1, 80, 50), 12));
  await traced(page, /^[\d.]+ effect play star\.mp3$/, board, 30000);
  await sleep(1500);
  const from = await page.evaluate(() => window.ftFrames.length);
  await sleep(1000);
  const frames = (await page.evaluate((from) => window.ftFrames.slice(from), from)).filter(
    (calls) => calls.length > 0,
  );
  await page.close();
  const counts = frames.map((calls) => calls.length).sort((a, b) => a - b);
  const repeats = frames.some((calls) => calls.some((call, i) => i > 0 && call === calls[i - 1]));
  return { median: counts[Math.floor(counts.length / 2)], frames: counts.length, repeats };
}

// The heaviest board of the desktop's benchmarks, as a player gets there: level 7 traced by touch
// to three footprints before the goal, the settings panel unfolded, then a quick scribble back
// over the newest footprints and on to the goal, so that their effects and the goal's are alive.
const kHeavyLevel = 7;
const kHeavyGoal = 143;
// Eight give about 300 timed engine frames; three gave 50 to 90, too few for a median that
// holds from run to run.
const kEpisodes = 8;
async function heaviestFrames(browser) {
  const page = await browser.browser.newPage();
  await page.evaluateOnNewDocument(installFrameProbe);
  await page.setViewport(kTouchScreen);
  await page.goto(`${browser.origin}/?trace`);
  let from = await traced(page, /^[\d.]+ scene Mainscreen$/);
  await sleep(2700);
  from = await openLevel(page, from, kHeavyLevel);
  const trail = trailInView(guidePointsOfLevel(kHeavyLevel), 1, kHeavyGoal, 50);
  const n = trail.length;
  const times = [];
  for (let episode = 0; episode < kEpisodes; ++episode) {
    await drag(page, fingerWay(trail.slice(0, n - 2), 12));
    await tap(page, 47, 58);
    await sleep(1200);
    const scribble = [n - 3, n - 4, n - 5, n - 6, n - 5, n - 4, n - 3, n - 2, n - 1];
    await drag(
      page,
      fingerWay(
        scribble.map((i) => trail[i]),
        12,
      ),
    );
    const goal = await traced(page, /^[\d.]+ effect play medalFlyToLock\.mp3$/, from);
    // Until the popup comes, 3 s after the goal.
    await page.tracing.start({ categories: ["devtools.timeline"] });
    await page.evaluate(() => window.ftProbe.start());
    await sleep(2600);
    await page.evaluate(() => window.ftProbe.stop());
    times.push(...animationFrames(JSON.parse(Buffer.from(await page.tracing.stop()).toString())));
    await traced(page, /^[\d.]+ effect play star\.mp3$/, goal, 10000);
    if (episode + 1 === kEpisodes) break;
    await sleep(1500);
    const [restart] = await shown(page, "Restartbutton.png");
    await tap(page, restart.view.x, restart.view.y);
    from = await traced(page, /^[\d.]+ scene PlayArea1$/, goal);
    await sleep(500);
  }
  const probe = await page.evaluate(() => window.ftProbe);
  await page.close();
  const of = (kind) =>
    times.filter((frame) => probe.kinds[frame.id] === kind).map((frame) => frame.ms);
  return { engine: of("engine"), raw: of("raw"), frames: probe.frames };
}

// The main thread's CPU time of each animation frame callback in a trace, with its id.
function animationFrames(trace) {
  return trace.traceEvents
    .filter(
      (event) =>
        event.name === "FireAnimationFrame" && event.ph === "X" && event.tdur !== undefined,
    )
    .map((event) => ({ id: event.args.data.id, ms: event.tdur / 1000 }));
}

function frameRows(probe) {
  const engine = median(probe.engine);
  const raw = median(probe.raw);
  const engine95 = percentile(probe.engine, 0.95);
  const raw95 = percentile(probe.raw, 0.95);
  const measure =
    "heaviest frame (level 7, whole trail, goal effect, panel unfolded), main-thread CPU ms";
  row(
    `${measure}, median`,
    engine.toFixed(3),
    "<= 1.2",
    engine / raw <= 1.2,
    raw.toFixed(3),
    (engine / raw).toFixed(2),
  );
  row(
    `${measure}, p95`,
    engine95.toFixed(3),
    "<= 1.2",
    engine95 / raw95 <= 1.2,
    raw95.toFixed(3),
    (engine95 / raw95).toFixed(2),
  );
  const calls = probe.frames.map((frame) => frame.calls);
  const quads = probe.frames.map((frame) => frame.quads);
  const repeats = probe.frames.reduce((sum, frame) => sum + frame.repeats, 0);
  row(
    `same frames: ${probe.engine.length} engine, ${probe.raw.length} raw; draw calls / quads a frame, ` +
      "median (max)",
    `${median(calls)} (${Math.max(...calls)}) / ${median(quads)} (${Math.max(...quads)})`,
    "one call per change of picture or blend",
    repeats === 0,
  );
}

// Chromium's processes under `pid` (the browser) with their kind and peak resident MB (Linux's
// /proc).
function chromiumProcesses(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) || []), Number(entry)]);
    } catch {
      // Gone meanwhile.
    }
  }
  const found = [];
  for (const queue = [pid]; queue.length;) {
    for (const child of children.get(queue.shift()) || []) {
      queue.push(child);
      try {
        const kind = fs.readFileSync(`/proc/${child}/cmdline`, "utf8").match(/--type=([a-z-]+)/);
        const peak = fs.readFileSync(`/proc/${child}/status`, "utf8").match(/VmHWM:\s+(\d+)/);
        if (kind && peak) found.push({ pid: child, kind: kind[1], mb: Number(peak[1]) / 1024 });
      } catch {
        // Gone meanwhile.
      }
    }
  }
  return found;
}

// A road across the board and back with two branches, as long as a built level's (the native
// bench's drawing).
const kBenchRoad = [
  [
    [160, 620],
    [160, 120],
    [900, 120],
    [900, 640],
  ],
  [
    [160, 380],
    [600, 380],
    [600, 650],
  ],
  [
    [600, 120],
    [600, 290],
  ],
];

// A finished drawing turned into a playable level at pixel ratio 2: the road drawn in the corner
// by touch, then Try, each time from the corner again (Escape is Back). The build, its road
// picture and the board's sprites all happen within one frame, so the longest frame between the
// tap and the board standing is what it took; in ms.
async function drawnLevelBuilds(browser) {
  const screen = { ...kTouchScreen, deviceScaleFactor: 2 };
  const page = await browser.open("?trace", screen);
  const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
  await sleep(2700);
  let from = await openCorner(page, screen, title);
  for (const stroke of kBenchRoad) await drag(page, way(screen, stroke, onCanvas));
  const longest = [];
  for (let run = 0; run < kRuns; ++run) {
    await page.evaluate(() => {
      window.ftBenchFrames = [];
      const tick = (time) => {
        window.ftBenchFrames.push(time);
        if (window.ftBenchFrames.length < 600) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await tapView(page, screen, kTry);
    from = await traced(page, /^[\d.]+ scene PlayArea1$/, from);
    await sleep(300);
    const frames = await page.evaluate(() => window.ftBenchFrames.splice(0));
    let most = 0;
    for (let k = 1; k < frames.length; ++k) most = Math.max(most, frames[k] - frames[k - 1]);
    longest.push(most);
    await page.keyboard.press("Escape");
    from = await traced(page, /^[\d.]+ scene GrownUpsCorner$/, from);
    await sleep(400);
  }
  await page.close();
  return longest;
}

// The ten levels played by touch at pixel ratio 2 (the 2x pictures): level 1 opened from the
// title, each board traced to its goal, and the popup's Next to the next one. The module's memory
// never shrinks, so its size at the end is the most it took; in MB, with the size on the title,
// and the most any renderer process of the browser held meanwhile (the page's is the largest).
async function tenLevelsMemory(browser) {
  const page = await browser.open("?trace", { ...kTouchScreen, deviceScaleFactor: 2 });
  let renderer = 0;
  const sample = () => {
    for (const process of chromiumProcesses(browser.browser.process().pid)) {
      if (process.kind === "renderer") renderer = Math.max(renderer, process.mb);
    }
  };
  const sampling = setInterval(sample, 500);
  const memory = () => page.evaluate(() => window.Module.HEAPU8.buffer.byteLength / 1048576);
  let from = await traced(page, /^[\d.]+ scene Mainscreen$/);
  await sleep(2700);
  const onTitle = await memory();
  from = await openLevel(page, from, 1);
  const goals = levelGoals();
  for (let level = 1; level <= goals.length; ++level) {
    const trail = trailInView(guidePointsOfLevel(level), 1, goals[level - 1], 50);
    await drag(page, fingerWay(trail, 12));
    from = await traced(page, /^[\d.]+ effect play star\.mp3$/, from, 30000);
    if (level === goals.length) break;
    // The popup's buttons take taps once the stars are in.
    await sleep(1500);
    const [next] = await shown(page, "NextbuttonP.png");
    await tap(page, next.view.x, next.view.y);
    from = await traced(page, /^[\d.]+ scene PlayArea1$/, from);
    await sleep(500);
  }
  const atEnd = await memory();
  clearInterval(sampling);
  sample();
  const errors = page.ftLog.filter((line) => /page error/.test(line));
  await page.close();
  if (errors.length) throw new Error(errors.join("\n"));
  return { onTitle, atEnd, renderer };
}

async function main() {
  const browser = await openBrowser();
  try {
    const times = await firstFrames(browser);
    const median = times[Math.floor(times.length / 2)];
    const worst = times[times.length - 1];
    row(
      `first frame from navigation, 1x pictures, median / worst of ${kRuns}, ms`,
      `${median.toFixed(0)} / ${worst.toFixed(0)}`,
      "<= 1500",
      worst <= 1500,
    );
    frameRows(await heaviestFrames(browser));
    const popup = await popupDrawCalls(browser);
    row(
      `draw calls a frame, three-star popup (median of ${popup.frames} frames)`,
      popup.median,
      "one per change of picture or blend",
      !popup.repeats,
    );
    const builds = await drawnLevelBuilds(browser);
    row(
      `a drawing turned into a playable level with its road picture, pixel ratio 2, longest frame, median / worst of ${kRuns}, ms`,
      `${percentile(builds, 0.5).toFixed(0)} / ${Math.max(...builds).toFixed(0)}`,
      "<= 150",
      Math.max(...builds) <= 150,
    );
    const memory = await tenLevelsMemory(browser);
    row(
      `WebAssembly memory, the ten levels played at pixel ratio 2 (on the title ${memory.onTitle.toFixed(0)}), MB`,
      memory.atEnd.toFixed(0),
      "<= 128",
      memory.atEnd <= 128,
    );
    row(
      "the page's renderer process meanwhile, peak resident MB",
      memory.renderer.toFixed(0),
      "-",
      null,
    );
  } finally {
    await browser.close();
  }
  const gzipped = ["footprint-trails.wasm", "footprint-trails.js"]
    .map((name) => zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length)
    .reduce((a, b) => a + b, 0);
  row(
    "module .wasm + .js, gzipped, KB",
    (gzipped / 1024).toFixed(1),
    "<= 250",
    gzipped <= 250 * 1024,
  );
}

if (require.main === module) {
  main().catch((error) => {
    console.error(`page-bench: ${error.message}`);
    process.exit(1);
  });
}

module.exports = { heaviestFrames, frameRows, tenLevelsMemory };
