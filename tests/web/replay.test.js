// The page's replay mode against the native headless runner: one script, the same game.
"use strict";
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { test, before, after } = require("node:test");
const {
  openBrowser,
  replayResult,
  siteWithAssets,
  repository,
  nativeBuild,
} = require("./browser.js");
const { dumpDifferences, differingShare } = require("./compare.js");
const { gateOf, traced } = require("./play.js");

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

/// Plays the script natively on `assets` in a folder of its own (its home too, where Share puts
/// its copy), with `more` options: its trace lines, output files and the picture Share saved.
function playNatively(script, assets, more = []) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "ft-native-"));
  const home = path.join(folder, "home");
  fs.mkdirSync(home);
  execFileSync(
    path.join(nativeBuild, "footprint-trails"),
    [
      "--headless",
      "--replay",
      script,
      "--trace",
      "trace.txt",
      "--data-dir",
      path.join(folder, "data"),
      "--assets",
      assets,
      ...more,
    ],
    {
      cwd: folder,
      stdio: ["ignore", "ignore", "pipe"],
      env: { ...process.env, HOME: home, XDG_CONFIG_HOME: home },
    },
  );
  const files = {};
  for (const name of fs.readdirSync(folder)) {
    if (!["data", "home", "trace.txt"].includes(name))
      files[name] = fs.readFileSync(path.join(folder, name));
  }
  const sharedPath = path.join(folder, "data", "Image_Save.png");
  const shared = fs.existsSync(sharedPath) ? fs.readFileSync(sharedPath) : null;
  const trace = fs.readFileSync(path.join(folder, "trace.txt"), "utf8").split("\n").filter(Boolean);
  fs.rmSync(folder, { recursive: true, force: true });
  return { trace, files, shared };
}

/// The built assets as the game's files would be on a machine, with `fault` done to a copy.
function assetsWith(fault) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "ft-assets-"));
  const built = path.join(nativeBuild, "assets");
  fs.cpSync(built, folder, { recursive: true, filter: (from) => !from.includes("CMakeFiles") });
  if (fault) fault(folder);
  return folder;
}

function cutShort(folder, name) {
  for (const file of [path.join(folder, name), path.join(folder, "2x", name)]) {
    if (fs.existsSync(file)) fs.truncateSync(file, Math.floor(fs.statSync(file).size / 2));
  }
}

function remove(folder, name) {
  for (const file of [path.join(folder, name), path.join(folder, "2x", name)])
    fs.rmSync(file, { force: true });
}

// The tour on the assets as built, and with each kind of damaged file on a screen it shows.
const kAssetCases = [
  { name: "the assets as built" },
  { name: "a missing picture", file: "Play.png", fault: (dir) => remove(dir, "Play.png") },
  { name: "a picture cut short", file: "Title.png", fault: (dir) => cutShort(dir, "Title.png") },
  { name: "a missing sound", file: "click.mp3", fault: (dir) => remove(dir, "click.mp3") },
  {
    name: "a particle file cut short",
    file: "foot_particle.plist",
    fault: (dir) => cutShort(dir, "foot_particle.plist"),
  },
];

/// The README's tour, with the scene dumped just before it quits.
function tourWithDump() {
  const tour = fs.readFileSync(path.join(repository, "docs/screenshots/tour.replay"), "utf8");
  const quit = tour.match(/^([\d.]+) quit$/m);
  assert.ok(quit, "the tour ends with a quit");
  return writeScript(
    "tour.replay",
    tour.replace(quit[0], `${Number(quit[1]) - 0.05} dump end.json\n${quit[0]}`),
  );
}

for (const { name, file, fault } of kAssetCases) {
  test(`the tour in the page ends as the native runner's with ${name}`, async () => {
    const script = tourWithDump();
    const assets = assetsWith(fault);
    // This case's copy of the site, served from a folder of its own under /scripts/.
    const site = path.join(scripts, name.replace(/ /g, "-"));
    siteWithAssets(site, assets);
    const native = playNatively(script, assets);
    fs.rmSync(assets, { recursive: true, force: true });
    const page = await browser.open(`scripts/${path.basename(site)}/?replay=/scripts/tour.replay`);
    const web = await replayResult(page);
    assert.equal(web.status, 0, `${web.error}\n${page.ftLog.join("\n")}`);

    assert.deepEqual(web.trace, native.trace);
    if (file) {
      // One log line names the damaged file, as on the desktop.
      const named = native.trace.filter((line) => / log /.test(line) && line.includes(file));
      assert.equal(named.length, 1, named.join("\n"));
    }
    const differences = dumpDifferences(
      JSON.parse(web.files["end.json"]),
      JSON.parse(native.files["end.json"]),
      1e-3,
    );
    assert.deepEqual(differences, []);
    assert.deepEqual(Object.keys(web.files).sort(), Object.keys(native.files).sort());
    for (const picture of Object.keys(native.files).filter((n) => n.endsWith(".png"))) {
      const share = await differingShare(page, web.files[picture], native.files[picture], 16);
      assert.ok(
        share <= 0.05,
        `${picture}: ${(share * 100).toFixed(2)} % of pixels differ by more than 16`,
      );
    }
    await page.close();
  });
}

/// Taps from the title to level 1, the settings row unfolded, and Share.
const kToShare = [
  "2.6 down 509 498",
  "2.65 up 509 498",
  "3.8 down 512 358",
  "3.85 up 512 358",
  "5 down 47 58",
  "5.05 up 47 58",
  "6.5 down 395 58",
  "6.55 up 395 58",
];

test("a malformed replay line stops the page's run with its line number", async () => {
  writeScript("bad.replay", "0.5 down 10 10\n0.6 tap 10 10\n");
  const page = await browser.open("?replay=/scripts/bad.replay");
  const result = await replayResult(page);
  assert.equal(result.status, 2);
  assert.match(result.error, /^bad\.replay:2: /);
  assert.deepEqual(result.trace, []);
  await page.close();
});

test("the exit dialog's yes ends a replay where it is, as the native runner's does", async () => {
  // Back on the title asks the exit dialog; the dump after it never comes.
  const script = writeScript(
    "quit.replay",
    "1 dump before.json\n2.8 key back\n4 dump after.json\n",
  );
  const assets = path.join(nativeBuild, "assets");
  const native = playNatively(script, assets, ["--quit-on-exit-dialog"]);
  const page = await browser.open("?replay=/scripts/quit.replay&quit-on-exit-dialog");
  const web = await replayResult(page);
  assert.equal(web.status, 0, web.error);
  assert.deepEqual(Object.keys(web.files), ["before.json"]);
  assert.deepEqual(Object.keys(native.files), ["before.json"]);
  assert.deepEqual(web.trace, native.trace);
  assert.ok(web.trace.some((line) => / host showExitDialog \(\)V called$/.test(line)));
  assert.ok(web.trace.some((line) => / music stop$/.test(line)));
  await page.close();
});

test("the picture Share saves in the page is the native runner's picture", async () => {
  const script = writeScript("share.replay", [...kToShare, "7.5 quit", ""].join("\n"));
  const native = playNatively(script, path.join(nativeBuild, "assets"));
  assert.ok(
    native.trace.some((line) => / picture saved Image_Save\.png$/.test(line)),
    native.trace.join("\n"),
  );
  const page = await browser.open("?replay=/scripts/share.replay");
  const web = await replayResult(page);
  assert.equal(web.status, 0, web.error);
  // The hosts differ after the save (where the copy goes, what the page shows), not before.
  const upToSave = (trace) =>
    trace
      .slice(0, trace.findIndex((line) => / picture saved /.test(line)) + 1)
      .filter((line) => !/ log Path is => /.test(line));
  assert.ok(
    web.trace.some((line) => / picture saved Image_Save\.png$/.test(line)),
    web.trace.join("\n"),
  );
  assert.deepEqual(upToSave(web.trace), upToSave(native.trace));
  const saved = Buffer.from(
    await page.evaluate(() => Array.from(Module.FS.readFile("/data/Image_Save.png"))),
  );
  const share = await differingShare(page, saved, native.shared, 16);
  assert.ok(share <= 0.05, `${(share * 100).toFixed(2)} % of pixels differ by more than 16`);
  await page.close();
});

test("a replay from another site, too large, or with bad options is refused before it runs, with the reason shown and handed back", async () => {
  writeScript("short.replay", "1 quit\n");
  writeScript("vast.replay", [1, 2, 3, 4].map((t) => `${t} screenshot shot${t}.png`).join("\n"));
  // One byte over the cap, every line a valid event.
  const line = "0 down 1 1\n";
  writeScript(
    "huge.replay",
    line.repeat(Math.floor((16 << 20) / line.length)) + "0".repeat(((16 << 20) % line.length) + 1),
  );
  const cases = [
    { query: "?replay=data:text/plain,1%20quit", why: /is not a path on this site/ },
    { query: "?replay=https://example.invalid/x.replay", why: /is not a path on this site/ },
    { query: "?replay=//example.invalid/x.replay", why: /is not a path on this site/ },
    { query: "?replay=/scripts/huge.replay", why: /huge\.replay is larger than 16 MiB/ },
    { query: "?replay=/scripts/short.replay&window=99999x1", why: /--window/ },
    { query: "?replay=/scripts/short.replay&seed=soon", why: /--seed/ },
    // Four screenshots of a view no picture may be as large as.
    {
      query: "?replay=/scripts/vast.replay&window=8192x8192",
      why: /vast\.replay:1: .*more than 8388608 pixels/,
    },
    { query: "?seed=soon", why: /--seed/ },
  ];
  for (const { query, why } of cases) {
    const page = await browser.browser.newPage();
    const elsewhere = [];
    page.on("request", (request) => {
      if (!request.url().startsWith(browser.origin)) elsewhere.push(request.url());
    });
    const log = [];
    page.on("console", (message) => log.push(message.text()));
    await page.goto(`${browser.origin}/${query}`);
    const result = await replayResult(page);
    assert.equal(result.status, 2, query);
    assert.match(result.error, why, query);
    assert.deepEqual(
      result.trace.filter((line) => !/ log /.test(line)),
      [],
      query,
    );
    const words = await page.waitForSelector("#problem", { visible: true });
    assert.match(await words.evaluate((cover) => cover.textContent), why, query);
    assert.ok(
      log.some((text) => why.test(text)),
      `${query}: ${log.join("\n")}`,
    );
    assert.deepEqual(elsewhere, [], query);
    await page.close();
  }
});

test("a replay that passes the share gate sends the picture nowhere: the call is only recorded", async () => {
  // The gate's sum comes from the seed.
  const gateScript = writeScript(
    "gate.replay",
    [...kToShare, "7.5 dump gate.json", "7.6 quit", ""].join("\n"),
  );
  const native = playNatively(gateScript, path.join(nativeBuild, "assets"), ["--seed", "7"]);
  const dump = JSON.parse(native.files["gate.json"]);
  // The total typed on the gate's keys, a digit at a time.
  const gate = await gateOf({ evaluate: async () => dump });
  const typed = [...String(gate.total).padStart(2, "0")].flatMap((digit, i) => {
    const at = gate.keys[digit];
    const time = 7.5 + i * 0.5;
    return [`${time} down ${at.x} ${at.y}`, `${time + 0.05} up ${at.x} ${at.y}`];
  });
  writeScript("pass.replay", [...kToShare, ...typed, "9 quit", ""].join("\n"));

  const page = await browser.browser.newPage();
  // Whatever the page would send: the share sheet and a download's link.
  await page.evaluateOnNewDocument(() => {
    window.sent = [];
    navigator.canShare = () => true;
    navigator.share = async () => {
      window.sent.push("share");
    };
    HTMLAnchorElement.prototype.click = function () {
      window.sent.push(`download ${this.download}`);
    };
  });
  const log = [];
  page.on("console", (message) => log.push(message.text()));
  await page.goto(`${browser.origin}/?replay=/scripts/pass.replay&seed=7`);
  const web = await replayResult(page);
  assert.equal(web.status, 0, `${web.error}\n${log.join("\n")}`);
  assert.ok(
    web.trace.some((line) =>
      / log Share: .* offered to nobody \(a replay sends nothing\)$/.test(line),
    ),
    web.trace.join("\n"),
  );
  assert.deepEqual(await page.evaluate(() => window.sent), []);
  await page.close();
});

test("in the installed app a replay plays only when the page is opened with it, not when it is reloaded", async () => {
  writeScript("installed.replay", "1 dump scene.json\n1.5 quit\n");
  const page = await browser.browser.newPage();
  // The page as the home-screen app shows it.
  await page.evaluateOnNewDocument(() => {
    const matchMedia = window.matchMedia.bind(window);
    window.matchMedia = (query) =>
      /display-mode: fullscreen/.test(query) ? { matches: true, media: query } : matchMedia(query);
  });
  const log = [];
  page.on("console", (message) => log.push(message.text()));
  await page.goto(`${browser.origin}/?replay=/scripts/installed.replay&trace`);
  const opened = await replayResult(page);
  assert.equal(opened.status, 0, opened.error);
  assert.deepEqual(Object.keys(opened.files), ["scene.json"]);

  await page.reload();
  await traced(page, /^[\d.]+ scene Mainscreen$/);
  assert.equal(await page.evaluate(() => window.ftResult), null);
  assert.ok(
    log.some((text) => /replay: off in the installed app/.test(text)),
    log.join("\n"),
  );
  await page.close();
});
