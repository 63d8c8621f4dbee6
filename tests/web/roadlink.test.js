// Roads travelling through the page on a tablet (pixel ratio 2, real touches): a #road= link
// opened with the page or moved to while it runs waits for the grown-ups' corner and leaves the
// address at once, without a history entry; a broken one is refused; one opened passes the gate,
// is tried, kept and played; a kept road's Share hands its link to the share sheet, its file is
// saved and imported again through the corner's file picker; and a link goes to the share sheet,
// else to the clipboard (the browser's own stubbed in the test page only, recording what the page
// passed).
"use strict";
const assert = require("node:assert/strict");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { test } = require("node:test");
const { browserForTests } = require("./browser.js");
const {
  kTouchScreen,
  traced,
  tap,
  drag,
  sleep,
  shown,
  resting,
  openTitle,
  titleStands,
} = require("./play.js");
const { onBoard, way, tapView, openCorner, kTry, kKeep } = require("./corner.js");

const held = browserForTests();
const kTablet = { ...kTouchScreen, deviceScaleFactor: 2 };
const kRoadFile = path.join(__dirname, "meadow-road.footprints");
const kCode = fs.readFileSync(kRoadFile, "utf8").trim().split("\n")[2];
/// The road of that file, from its Start to the Finish at the end of its longest branch.
const kToFinish = [
  [150, 200],
  [500, 200],
  [500, 400],
  [700, 600],
];
const kWaiting = (from) =>
  new RegExp(`^[\\d.]+ log Roads from ${from} waiting in the grown-ups' corner: 1$`);

test("a #road= link opened with the page waits for the corner and leaves the address", async () => {
  const { page } = await openTitle(held.browser, `?trace#road=${kCode}`, kTablet);
  await traced(page, kWaiting("a link"));
  assert.equal(await page.evaluate(() => window.location.hash), "");
  assert.equal(await page.evaluate(() => window.location.search), "?trace");
  // A reload opens the page, not the road again.
  await page.reload();
  await traced(page, /^[\d.]+ scene Mainscreen$/);
  const trace = await page.evaluate(() => window.ftTrace);
  assert.ok(!trace.some((line) => / log Roads from /.test(line)), trace.join("\n"));
  await page.close();
});

/// Taps the centre of what shows `picture` once it has landed.
async function tapResting(page, picture) {
  const node = await resting(page, picture);
  await tap(page, node.view.x, node.view.y);
}

/// The road on the corner's canvas tried to its Finish and kept: the trace index of the keep.
async function tryAndKeep(page, corner) {
  await tapView(page, kTablet, kTry);
  const board = await traced(page, /^[\d.]+ scene PlayArea1$/, corner);
  await sleep(500);
  await drag(page, way(kTablet, kToFinish, onBoard));
  const back = await traced(page, /^[\d.]+ scene GrownUpsCorner$/, board);
  await tapView(page, kTablet, kKeep);
  return traced(page, /^[\d.]+ effect play successstar\.mp3$/, back);
}

/// Taps the one of the pictures named `picture` drawn at full size (a button of the share panel,
/// not the corner's smaller one of the same picture).
async function tapFullSize(page, picture) {
  await resting(page, picture);
  const node = (await shown(page, picture)).find((each) => each.scaleX === 1);
  assert.ok(node, `no ${picture} at full size`);
  await tap(page, node.view.x, node.view.y);
}

test("a road opened from a link passes the gate, is tried, kept and played", async () => {
  const { page, title } = await openTitle(held.browser, `?trace#road=${kCode}`, kTablet);
  await traced(page, kWaiting("a link"));
  const kept = await tryAndKeep(page, await openCorner(page, kTablet, title));

  // Kept: the level select opens on the pencil's page, the road's own page just before it.
  await tapResting(page, "Pop_level.png");
  const levels = await traced(page, /^[\d.]+ scene LevelScreen$/, kept);
  await resting(page, "Nextbutton.png");
  await tapResting(page, "Previousbutton.png");
  await traced(page, /^[\d.]+ effect play click\.mp3$/, levels);
  await resting(page, "Previousbutton.png");
  await resting(page, "KeptRoadFrame.png");
  await tap(page, 512, 358);
  const board = await traced(page, /^[\d.]+ scene PlayArea1$/, levels);
  await sleep(500);
  await drag(page, way(kTablet, kToFinish, onBoard));
  await traced(page, /^[\d.]+ effect play successstar\.mp3$/, board);
  await page.close();
});

test("a kept road's Share gives its link to the share sheet and its file imports again", async () => {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "ft-roads-"));
  // A profile of its own: no road kept by another test.
  const context = await held.browser.browser.createBrowserContext();
  const page = await context.newPage();
  try {
    // The browser's share sheet, in this page only, records what it is given.
    await page.evaluateOnNewDocument(() => {
      window.ftPassed = [];
      navigator.share = (data) => {
        window.ftPassed.push(data);
        return Promise.resolve();
      };
    });
    const session = await held.browser.browser.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", {
      behavior: "allow",
      browserContextId: context.id,
      downloadPath: downloads,
    });
    await page.setViewport(kTablet);
    await page.goto(`${held.browser.origin}/?trace#road=${kCode}`);
    const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
    await titleStands(page);
    const kept = await tryAndKeep(page, await openCorner(page, kTablet, title));

    await tapResting(page, "RoadShareLink.png");
    await resting(page, "RoadShareBackdrop.png");
    await tapFullSize(page, "RoadShareLink.png");
    const passed = await page.waitForFunction(() => window.ftPassed.length > 0 && window.ftPassed, {
      polling: 50,
    });
    const [{ url }] = await passed.jsonValue();
    assert.match(url, new RegExp(`^${held.browser.origin}/#road=[A-Za-z0-9_-]+$`));

    await tapFullSize(page, "RoadSaveFile.png");
    const saved = await page.waitForFunction(
      () => window.ftTrace.some((line) => / host saveRoadsFile /.test(line)),
      { polling: 50 },
    );
    assert.ok(await saved.jsonValue());
    let file = null;
    while (!file) {
      file = fs
        .readdirSync(downloads)
        .find((name) => /^footprint-trails-.*\.footprints$/.test(name));
      if (!file) await sleep(100);
    }
    const text = fs.readFileSync(path.join(downloads, file), "utf8");
    assert.equal(text.split("\n")[1], "count 1");
    // The link shared holds the same road as the file saved.
    assert.equal(url.split("#road=")[1], text.split("\n")[2]);
    await tapFullSize(page, "RoadShareClose.png");

    const from = await page.evaluate(() => window.ftTrace.length);
    const [chooser] = await Promise.all([
      page.waitForFileChooser(),
      tapResting(page, "RoadImport.png"),
    ]);
    await chooser.accept([path.join(downloads, file)]);
    await traced(page, kWaiting("a file"), Math.max(from, kept));
  } finally {
    await context.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
});

test("a link moved to while the game runs is taken in place; a broken one is refused", async () => {
  const { page } = await openTitle(held.browser, "?trace", kTablet);
  const cases = [
    { hash: `#road=${kCode}`, line: kWaiting("a link") },
    {
      hash: `#road=${kCode.slice(0, 10)}${kCode[10] === "A" ? "B" : "A"}${kCode.slice(11)}`,
      line: /^[\d.]+ log Roads from a link refused: the road code has a wrong checksum/,
    },
    { hash: "#road=x", line: /^[\d.]+ log Roads from a link refused: the road code / },
  ];
  for (const { hash, line } of cases) {
    const from = await page.evaluate(() => window.ftTrace.length);
    // The hash set by hand is the one history entry; taking the road adds none.
    const entries = await page.evaluate((hash) => {
      window.location.hash = hash;
      return history.length;
    }, hash);
    await traced(page, line, from);
    assert.equal(await page.evaluate(() => window.location.hash), "", hash);
    assert.equal(await page.evaluate(() => history.length), entries, hash);
  }
  await page.close();
});

test("a road's link goes to the share sheet where there is one, else to the clipboard", async () => {
  const link = `http://127.0.0.1/#road=${kCode}`;
  const stubs = {
    "share sheet": () => {
      window.ftPassed = [];
      navigator.share = (data) => {
        window.ftPassed.push({ share: data });
        return Promise.resolve();
      };
    },
    "no share sheet": () => {
      window.ftPassed = [];
      delete Navigator.prototype.share;
      Object.defineProperty(navigator, "clipboard", {
        value: {
          writeText: (text) => {
            window.ftPassed.push({ clipboard: text });
            return Promise.resolve();
          },
        },
      });
    },
    "a sheet that refuses": () => {
      window.ftPassed = [];
      navigator.share = (data) => {
        window.ftPassed.push({ share: data });
        return Promise.reject(new DOMException("no gesture", "NotAllowedError"));
      };
      Object.defineProperty(navigator, "clipboard", {
        value: {
          writeText: (text) => {
            window.ftPassed.push({ clipboard: text });
            return Promise.resolve();
          },
        },
      });
    },
  };
  const expected = {
    "share sheet": [{ share: { url: link } }],
    "no share sheet": [{ clipboard: link }],
    "a sheet that refuses": [{ share: { url: link } }, { clipboard: link }],
  };
  for (const [name, stub] of Object.entries(stubs)) {
    const page = await held.browser.browser.newPage();
    await page.evaluateOnNewDocument(stub);
    await page.setViewport(kTablet);
    await page.goto(`${held.browser.origin}/?trace`);
    await traced(page, /^[\d.]+ scene Mainscreen$/);
    await page.evaluate((link) => window.Module.ftShareLink(link), link);
    const passed = await page.waitForFunction(
      (count) => window.ftPassed.length >= count && window.ftPassed,
      { polling: 50 },
      expected[name].length,
    );
    assert.deepEqual(await passed.jsonValue(), expected[name], name);
    await page.close();
  }
});
