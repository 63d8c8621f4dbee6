// The page's figures in Debian's headless Chromium, as rows of scripts/bench's table: the first
// frame after navigation from 127.0.0.1 with the 1x pictures, the draw calls of a frame of the
// three-star popup, and the module's size gzipped.
//   node bench/web/page-bench.js      (run by scripts/bench --web)
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { openBrowser, site } = require("../../tests/web/browser.js");
const { levelOneGuidePoints, trailInView, fingerWay } = require("../../tests/web/level.js");
const { traced, drag, sleep, openLevelOne } = require("../../tests/web/play.js");

const kRuns = 10;

function row(measure, value, goal, met) {
  console.log(["web", measure, value, "-", "-", goal, met ? "met" : "MISSED"].join("\t"));
}

async function firstFrames(browser) {
  const times = [];
  for (let run = 0; run < kRuns; ++run) {
    const page = await browser.browser.newPage();
    await page.setCacheEnabled(false);
    // 1024 x 768 at ratio 1 draws with the 1x pictures.
    await page.setViewport({ width: 1024, height: 768 });
    await page.goto(browser.origin + "/");
    await page.waitForFunction("window.ftFirstFrameAt", { polling: 10, timeout: 30000 });
    times.push(await page.evaluate(() => window.ftFirstFrameAt));
    await page.close();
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
  const frames = (await page.evaluate((from) => window.ftFrames.slice(from), from))
    .filter((calls) => calls.length > 0);
  await page.close();
  const counts = frames.map((calls) => calls.length).sort((a, b) => a - b);
  const repeats = frames.some((calls) => calls.some((call, i) => i > 0 && call === calls[i - 1]));
  return { median: counts[Math.floor(counts.length / 2)], frames: counts.length, repeats };
}

async function main() {
  const browser = await openBrowser();
  try {
    const times = await firstFrames(browser);
    const median = times[Math.floor(times.length / 2)];
    const worst = times[times.length - 1];
    row(`first frame from navigation, 1x pictures, median / worst of ${kRuns}, ms`,
      `${median.toFixed(0)} / ${worst.toFixed(0)}`, "<= 1500", worst <= 1500);
    const popup = await popupDrawCalls(browser);
    row(`draw calls a frame, three-star popup (median of ${popup.frames} frames)`, popup.median,
      "one per change of picture or blend", !popup.repeats);
  } finally {
    await browser.close();
  }
  const gzipped = ["footprint-trails.wasm", "footprint-trails.js"]
    .map((name) => zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length)
    .reduce((a, b) => a + b, 0);
  row("module .wasm + .js, gzipped, KB", (gzipped / 1024).toFixed(1), "<= 250", gzipped <= 250 * 1024);
}

main().catch((error) => {
  console.error(`page-bench: ${error.message}`);
  process.exit(1);
});
