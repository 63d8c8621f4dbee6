// The page's replay mode against the native headless runner: one script, the same game.
"use strict";
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { test, before, after } = require("node:test");
const { openBrowser, replayResult, repository, nativeBuild } = require("./browser.js");
const { dumpDifferences, differingShare } = require("./compare.js");

const scripts = fs.mkdtempSync(path.join(os.tmpdir(), "ft-replays-"));
let browser;

before(async () => {
  browser = await openBrowser({ "/scripts/": scripts });
});
after(async () => {
  await browser.close();
  fs.rmSync(scripts, { recursive: true, force: true });
});

/// Writes `text` as scripts/NAME for the page (?replay=scripts/NAME) and the native runner.
function writeScript(name, text) {
  fs.writeFileSync(path.join(scripts, name), text);
  return path.join(scripts, name);
}

/// Plays the script natively in a folder of its own: its trace lines and output files.
function playNatively(script) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "ft-native-"));
  execFileSync(path.join(nativeBuild, "footprint-trails"), [
    "--headless", "--replay", script, "--trace", "trace.txt",
    "--data-dir", path.join(folder, "data"), "--assets", path.join(nativeBuild, "assets"),
  ], { cwd: folder, stdio: ["ignore", "ignore", "pipe"] });
  const files = {};
  for (const name of fs.readdirSync(folder)) {
    if (name !== "data" && name !== "trace.txt") files[name] = fs.readFileSync(path.join(folder, name));
  }
  const trace = fs.readFileSync(path.join(folder, "trace.txt"), "utf8").split("\n").filter(Boolean);
  fs.rmSync(folder, { recursive: true, force: true });
  return { trace, files };
}

test("the tour ends on the native runner's scene dump and trace, with pictures alike", async () => {
  // The README's tour, with the scene dumped just before it quits.
  const tour = fs.readFileSync(path.join(repository, "docs/screenshots/tour.replay"), "utf8");
  const quit = tour.match(/^([\d.]+) quit$/m);
  assert.ok(quit, "the tour ends with a quit");
  const script = writeScript("tour.replay",
    tour.replace(quit[0], `${Number(quit[1]) - 0.05} dump end.json\n${quit[0]}`));

  const native = playNatively(script);
  const page = await browser.open("?replay=scripts/tour.replay");
  const web = await replayResult(page);
  assert.equal(web.status, 0, `${web.error}\n${page.ftLog.join("\n")}`);

  assert.deepEqual(web.trace, native.trace);
  const differences = dumpDifferences(JSON.parse(web.files["end.json"]),
    JSON.parse(native.files["end.json"]), 1e-3);
  assert.deepEqual(differences, []);
  const pictures = Object.keys(native.files).filter((name) => name.endsWith(".png"));
  assert.deepEqual(Object.keys(web.files).sort(), Object.keys(native.files).sort());
  for (const name of pictures) {
    const share = await differingShare(page, web.files[name], native.files[name], 16);
    assert.ok(share <= 0.05, `${name}: ${(share * 100).toFixed(2)} % of pixels differ by more than 16`);
  }
  await page.close();
});

test("a malformed replay line stops the page's run with its line number", async () => {
  writeScript("bad.replay", "0.5 down 10 10\n0.6 tap 10 10\n");
  const page = await browser.open("?replay=scripts/bad.replay");
  const result = await replayResult(page);
  assert.equal(result.status, 2);
  assert.match(result.error, /^bad\.replay:2: /);
  assert.deepEqual(result.trace, []);
  await page.close();
});
