// The page's figures in Debian's headless Chromium, as rows of scripts/bench's table: the first
// frame after navigation from 127.0.0.1 with the 1x pictures, and the module's size gzipped.
//   node bench/web/page-bench.js      (run by scripts/bench --web)
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { openBrowser, site } = require("../../tests/web/browser.js");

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

async function main() {
  const browser = await openBrowser();
  try {
    const times = await firstFrames(browser);
    const median = times[Math.floor(times.length / 2)];
    const worst = times[times.length - 1];
    row(`first frame from navigation, 1x pictures, median / worst of ${kRuns}, ms`,
      `${median.toFixed(0)} / ${worst.toFixed(0)}`, "<= 1500", worst <= 1500);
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
