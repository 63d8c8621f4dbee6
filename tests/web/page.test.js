// The page around the game: the Back key, the sound switches, a hidden tab and what lasts
// between visits, each checked on the page's trace as a player's actions.
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { test, before, after } = require("node:test");
const { openBrowser, siteWithAssets, nativeBuild, site: builtSite } = require("./browser.js");
const {
  traced,
  tap,
  sleep,
  shown,
  openTitle,
  openLevelOne,
  gateOf,
  typedOn,
  pressAt,
  press,
  typeOn,
  titleStands,
  unfoldSettings,
} = require("./play.js");

// Copies of the site with damaged assets, served under /sites/.
const sites = fs.mkdtempSync(path.join(os.tmpdir(), "ft-sites-"));
let browser;
before(async () => {
  browser = await openBrowser({ "/sites/": sites });
});
after(async () => {
  await browser.close();
  fs.rmSync(sites, { recursive: true, force: true });
});

const timeOf = (line) => Number(line.split(" ")[0]);
const trace = (page) => page.evaluate(() => window.ftTrace.slice());

test("Escape on the title shows the picture dialog: no keeps the game running, yes ends it with a way back", async () => {
  const { page, title } = await openTitle(browser);
  let confirms = 0;
  page.on("dialog", async (dialog) => {
    ++confirms;
    await dialog.dismiss();
  });
  await page.keyboard.press("Escape");
  await traced(page, /^[\d.]+ host showExitDialog \(\)V called$/, title);
  const [no] = await shown(page, "HostNo.png");
  assert.ok(no, "the dialog's cross shows");
  // Play lies under the dialog: the title does not hear it.
  await tap(page, 509, 498);
  await sleep(600);
  await tap(page, no.view.x, no.view.y);
  await sleep(300);
  assert.equal((await shown(page, "HostNo.png")).length, 0, "no closes the dialog");
  await tap(page, 509, 498);
  const select = await traced(page, /^[\d.]+ scene LevelScreen$/, title);
  assert.equal((await trace(page)).filter((line) => / scene LevelScreen$/.test(line)).length, 1);
  // Back on the level select, then the dialog again on the title, answered yes.
  await sleep(800);
  await page.keyboard.press("Escape");
  const again = await traced(page, /^[\d.]+ scene Mainscreen$/, select);
  await titleStands(page);
  await page.keyboard.press("Escape");
  await traced(page, /^[\d.]+ host showExitDialog \(\)V called$/, again);
  const [yes] = await shown(page, "HostYes.png");
  await tap(page, yes.view.x, yes.view.y);
  await traced(page, /^[\d.]+ music stop$/, again);
  await page.waitForSelector("#play-again img", { visible: true });
  // The loop has ended: the title, which sways while the game runs, stands still.
  const stopped = JSON.stringify(await page.evaluate(() => window.ftDump()));
  await sleep(1000);
  assert.equal(JSON.stringify(await page.evaluate(() => window.ftDump())), stopped);
  const shownBytes = await page.evaluate(async () => {
    const response = await fetch(document.querySelector("#play-again img").src);
    return Array.from(new Uint8Array(await response.arrayBuffer()));
  });
  const picture = await page.evaluate(() =>
    Array.from(Module.FS.readFile("/assets/HostPlayAgain.png")),
  );
  assert.deepEqual(shownBytes, picture);
  // A tap on it starts the game again.
  await Promise.all([page.waitForNavigation(), page.click("#play-again")]);
  await traced(page, /^[\d.]+ scene Mainscreen$/);
  assert.equal(confirms, 0, "no browser dialog with words");
  await page.close();
});

test("Share sends nothing until the gate is passed, then offers exactly the saved board once", async () => {
  const { page, title } = await openTitle(browser);
  await page.evaluate(() => {
    window.sent = [];
    navigator.canShare = (data) => Boolean(data && data.files && data.files.length);
    navigator.share = async (data) => {
      window.sent.push({
        kind: "share",
        files: await Promise.all(
          data.files.map(async (file) => ({
            name: file.name,
            type: file.type,
            bytes: Array.from(new Uint8Array(await file.arrayBuffer())),
          })),
        ),
      });
    };
    Module.ftDownload = (bytes, name) => window.sent.push({ kind: "download", name });
  });
  const board = await openLevelOne(page, title);
  const share = await unfoldSettings(page, board);
  const cases = [
    { name: "the cross", answer: (gate) => tap(page, gate.cross.x, gate.cross.y) },
    { name: "a wrong total", answer: (gate) => typeOn(page, gate, (gate.total + 1) % 100) },
    {
      name: "a wrong first digit cleared, then the right total",
      answer: async (gate) => {
        const wrong = String((Math.floor(gate.total / 10) + 1) % 10);
        await press(page, gate, wrong, wrong);
        await pressAt(page, gate.clear, "");
        await typeOn(page, gate, gate.total);
      },
    },
  ];
  let from = board;
  for (const { name, answer } of cases) {
    await tap(page, share.view.x, share.view.y);
    from = (await traced(page, /^[\d.]+ host ShowShareDailog \(\)V called$/, from)) + 1;
    const gate = await gateOf(page);
    assert.equal(await typedOn(page), "", "the slot starts empty");
    assert.equal(await page.evaluate(() => window.sent.length), 0, `nothing sent before ${name}`);
    await answer(gate);
    await page.waitForFunction(
      () =>
        !window
          .ftDump()
          .children.some((node) => node.children.some((child) => child.picture === "HostSend.png")),
      { polling: 50 },
    );
  }
  await page.waitForFunction(() => window.sent.length > 0, { polling: 50 });
  const sent = await page.evaluate(() => window.sent);
  assert.equal(sent.length, 1, JSON.stringify(sent.map((s) => s.kind)));
  assert.equal(sent[0].kind, "share");
  assert.equal(sent[0].files.length, 1);
  assert.equal(sent[0].files[0].type, "image/png");
  const saved = await page.evaluate(() => Array.from(Module.FS.readFile("/data/Image_Save.png")));
  assert.deepEqual(
    sent[0].files[0].bytes,
    saved,
    "the offered PNG is the board saved without the menu",
  );
  await page.close();
});

test("the title's switches set the effects and music volumes", async () => {
  const { page, title } = await openTitle(browser);
  const cases = [
    { picture: "m_sound_on.png", line: /^[\d.]+ effects volume 0$/, after: "m_sound_off.png" },
    { picture: "M_Music_on.png", line: /^[\d.]+ music volume 0$/, after: "M_Music_off.png" },
  ];
  for (const { picture, line, after } of cases) {
    const [button] = await shown(page, picture);
    assert.ok(button, `${picture} is on the title`);
    await tap(page, button.view.x, button.view.y);
    await traced(page, line, title);
    assert.equal((await shown(page, after)).length, 1, `${after} shows`);
    await sleep(300);
  }
  await page.close();
});

test("a hidden tab stops game time and pauses music and effects; shown again they resume", async () => {
  const { page, title } = await openTitle(browser);
  const other = await browser.browser.newPage();
  await other.bringToFront();
  const paused = await traced(page, /^[\d.]+ music pause$/, title);
  await traced(page, /^[\d.]+ effects pause$/, paused);
  assert.equal(await page.evaluate(() => document.hidden), true);
  await sleep(1500);
  await page.bringToFront();
  const resumed = await traced(page, /^[\d.]+ music resume$/, paused);
  await traced(page, /^[\d.]+ effects resume$/, resumed);
  const lines = await trace(page);
  // The second and a half in the background is no game time.
  assert.ok(
    timeOf(lines[resumed]) - timeOf(lines[paused]) < 0.2,
    `${lines[paused]} then ${lines[resumed]}`,
  );
  await other.close();
  await page.close();
});

test("the picture shared from level 1 is still in the writable folder at the next visit", async () => {
  const { page, title } = await openTitle(browser);
  const board = await openLevelOne(page, title);
  // The settings gear unfolds the row with Share.
  const share = await unfoldSettings(page, board);
  assert.ok(share, "Share shows in the unfolded row");
  await tap(page, share.view.x, share.view.y);
  await traced(page, /^[\d.]+ picture saved Image_Save\.png$/, board);
  await traced(page, /^[\d.]+ host ShowShareDailog \(\)V called$/, board);
  await page.waitForFunction(() => Module.ftSaving === false, { polling: 50 });
  const saved = await page.evaluate(() => Array.from(Module.FS.readFile("/data/Image_Save.png")));
  await page.close();

  const again = await browser.open("?trace");
  await traced(again, /^[\d.]+ scene Mainscreen$/);
  const kept = await again.evaluate(() => Array.from(Module.FS.readFile("/data/Image_Save.png")));
  assert.deepEqual(kept, saved);
  await again.close();
});

test("the canvas draws at CSS size times the pixel ratio and fetches only that density's pictures", async () => {
  const cases = [
    { deviceScaleFactor: 1, pack: "1x" },
    { deviceScaleFactor: 2, pack: "2x" },
  ];
  for (const { deviceScaleFactor, pack } of cases) {
    const page = await browser.browser.newPage();
    const fetched = [];
    page.on("request", (request) => fetched.push(new URL(request.url()).pathname.slice(1)));
    await page.setViewport({ width: 800, height: 600, deviceScaleFactor, hasTouch: true });
    await page.goto(`${browser.origin}/?trace`);
    await traced(page, /^[\d.]+ scene Mainscreen$/);
    const size = await page.evaluate(() => [
      document.getElementById("canvas").width,
      document.getElementById("canvas").height,
    ]);
    assert.deepEqual(size, [800 * deviceScaleFactor, 600 * deviceScaleFactor]);
    // The packs are named by their content.
    const packs = fetched
      .filter((name) => /^assets-\w+\.[0-9a-f]{16}\.bin$/.test(name))
      .map((name) => name.split(".")[0])
      .sort();
    assert.deepEqual(packs, ["assets-common", `assets-${pack}`].sort(), fetched.join());
    // A tap in CSS pixels lands where it is drawn: Play, scaled to the 800 x 600 page.
    await titleStands(page);
    await tap(page, (509 * 800) / 1024, (498 * 600) / 768);
    await traced(page, /^[\d.]+ scene LevelScreen$/);
    await page.close();
  }
});

test("the mouse is the finger: a click on Play opens the level select", async () => {
  const page = await browser.open("?trace");
  const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
  await titleStands(page);
  await page.mouse.click(509, 498);
  await traced(page, /^[\d.]+ scene LevelScreen$/, title);
  await page.close();
});

test("a sound that does not decode stays silent with one log line, however often it plays", async () => {
  const assets = path.join(sites, "assets");
  fs.cpSync(path.join(nativeBuild, "assets"), assets, {
    recursive: true,
    filter: (from) => !from.includes("CMakeFiles"),
  });
  // The title's sound, played at the start and again when the title is tapped.
  fs.writeFileSync(path.join(assets, "title.mp3"), Buffer.alloc(4096, 0x55));
  siteWithAssets(path.join(sites, "damaged-sound"), assets);
  const page = await browser.open("sites/damaged-sound/?trace", {
    width: 1024,
    height: 768,
    hasTouch: true,
  });
  const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
  const logged = await traced(page, /^[\d.]+ log .*title\.mp3.*$/, 0);
  await titleStands(page);
  // The title itself plays its sound again when tapped.
  await tap(page, 512, 180);
  await sleep(1000);
  const lines = await trace(page);
  const plays = lines.filter((line) => / effect play title\.mp3$/.test(line));
  const logs = lines.filter((line) => / log /.test(line) && line.includes("title.mp3"));
  assert.ok(plays.length >= 2, lines.join("\n"));
  assert.deepEqual(logs, [lines[logged]]);
  // The game plays on.
  await tap(page, 509, 498);
  await traced(page, /^[\d.]+ scene LevelScreen$/, title);
  await page.close();
});

test("a site copied without its module says so instead of loading for ever", async () => {
  const folder = path.join(sites, "no-module");
  fs.mkdirSync(folder);
  for (const name of fs.readdirSync(builtSite)) {
    if (!name.endsWith(".wasm"))
      fs.symlinkSync(path.join(builtSite, name), path.join(folder, name));
  }
  const page = await browser.open("sites/no-module/?trace");
  const words = await page.waitForSelector("#problem", { visible: true });
  assert.match(await words.evaluate((cover) => cover.textContent), /cannot start/);
  assert.ok(
    page.ftLog.some((line) => /module cannot start/.test(line)),
    page.ftLog.join("\n"),
  );
  await page.close();
});

test("each draw call of a frame changes the picture or the blend of the one before", async () => {
  const page = await browser.browser.newPage();
  // Before the page's scripts: every draw call noted with its texture and blend, and what ends
  // a run of draws into one place (a clear, another framebuffer).
  await page.evaluateOnNewDocument(() => {
    const gl = WebGL2RenderingContext.prototype;
    const ids = new WeakMap();
    let textures = 0;
    let texture = 0;
    let blend = "";
    window.ftDraws = [];
    const wrap = (name, note) => {
      const original = gl[name];
      gl[name] = function (...args) {
        note(args);
        return original.apply(this, args);
      };
    };
    wrap("bindTexture", (args) => {
      if (args[1] && !ids.has(args[1])) ids.set(args[1], ++textures);
      texture = args[1] ? ids.get(args[1]) : 0;
    });
    wrap("blendFuncSeparate", (args) => {
      blend = args.join(",");
    });
    wrap("blendFunc", (args) => {
      blend = args.join(",");
    });
    wrap("drawArrays", () => window.ftDraws.push(`${texture}|${blend}`));
    wrap("drawElements", () => window.ftDraws.push(`${texture}|${blend}`));
    wrap("clear", () => window.ftDraws.push("-"));
    wrap("bindFramebuffer", () => window.ftDraws.push("-"));
  });
  await page.setViewport({ width: 1024, height: 768, hasTouch: true });
  await page.goto(`${browser.origin}/?trace`);
  const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
  await titleStands(page);
  await openLevelOne(page, title);
  await sleep(500);
  const draws = await page.evaluate(() => window.ftDraws);
  const calls = draws.filter((draw) => draw !== "-");
  assert.ok(calls.length > 100, `${calls.length} draw calls`);
  const repeats = draws.filter((draw, i) => draw !== "-" && draw === draws[i - 1]);
  assert.deepEqual(repeats, []);
  await page.close();
});

test("the music goes on from where it was when a hidden tab is shown again", async () => {
  const page = await browser.browser.newPage();
  // Every sound started, with where in it it starts.
  await page.evaluateOnNewDocument(() => {
    window.ftStarts = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (when, offset) {
      window.ftStarts.push({
        loop: this.loop,
        offset: offset || 0,
        duration: this.buffer.duration,
      });
      return start.apply(this, arguments);
    };
  });
  await page.setViewport({ width: 1024, height: 768, hasTouch: true });
  await page.goto(`${browser.origin}/?trace`);
  const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
  // A touch lets the page's sound start; then the music plays for a while.
  await tap(page, 900, 700);
  await sleep(2000);
  const other = await browser.browser.newPage();
  await other.bringToFront();
  const paused = await traced(page, /^[\d.]+ music pause$/, title);
  await sleep(500);
  await page.bringToFront();
  await traced(page, /^[\d.]+ music resume$/, paused);
  await sleep(200);
  const music = (await page.evaluate(() => window.ftStarts)).filter((start) => start.loop);
  assert.equal(music.length, 2, JSON.stringify(music));
  assert.equal(music[0].offset, 0);
  // Played about two seconds before the tab was hidden; none of the time hidden counts.
  assert.ok(music[1].offset > 1 && music[1].offset < 3.5, JSON.stringify(music));
  await other.close();
  await page.close();
});
