// The page as an installed app: Chromium finds it installable, it starts and plays with no
// server (also in a relaunched browser), and a build published at the same address replaces the
// one kept offline.
"use strict";
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { test } = require("node:test");
const { openLastingBrowser, repository, site } = require("./browser.js");
const { levelOneGuidePoints, trailInView, fingerWay } = require("./level.js");
const {
  kTouchScreen,
  traced,
  drag,
  sleep,
  openTitle,
  openLevelOne,
  titleStands,
  keptOffline,
} = require("./play.js");

const cacheNames = (page) => page.evaluate(() => caches.keys());

/// The log lines of pictures and packs the page could not have.
const missing = async (page) => [
  ...(await page.evaluate(() => window.ftTrace.filter((line) => / log picture /.test(line)))),
  ...page.ftLog.filter((line) => /^assets:|page error/.test(line)),
];

/// The title draws with every picture and level 1 is traced to its goal with real touches.
async function playLevelOne(page, title) {
  assert.deepEqual(await missing(page), []);
  const board = await openLevelOne(page, title);
  await drag(page, fingerWay(trailInView(levelOneGuidePoints(), 1, 80, 50), 12));
  await traced(page, /^[\d.]+ effect play medalFlyToLock\.mp3$/, board);
  assert.deepEqual(await missing(page), []);
}

test("Chromium finds the page installable, and it plays offline, reloaded and in a relaunched browser", async () => {
  const lasting = await openLastingBrowser();
  try {
    const { page } = await openTitle(lasting);
    await keptOffline(page);
    const session = await page.createCDPSession();
    assert.deepEqual((await session.send("Page.getInstallabilityErrors")).installabilityErrors, []);
    const manifest = await session.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, []);
    const app = JSON.parse(manifest.data);
    assert.equal(app.name, await page.title());
    assert.deepEqual([app.display, app.orientation], ["fullscreen", "landscape"]);
    assert.deepEqual(
      app.icons.map((icon) => icon.sizes),
      ["192x192", "512x512"],
    );

    await lasting.stopServer();
    await page.reload();
    const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
    await titleStands(page);
    await playLevelOne(page, title);

    await lasting.relaunch();
    const again = await openTitle(lasting);
    await playLevelOne(again.page, again.title);
  } finally {
    await lasting.close();
  }
});

/// Makes the browser look for a newer build now and waits until the one found is activated or
/// refused (redundant); returns its state.
const lookForUpdate = (page) =>
  page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const found = new Promise((resolve) => {
      registration.addEventListener("updatefound", () => resolve(registration.installing), {
        once: true,
      });
    });
    await registration.update().catch(() => {});
    const worker = await found;
    await new Promise((resolve) => {
      const settled = () => ["activated", "redundant"].includes(worker.state) && resolve();
      worker.addEventListener("statechange", settled);
      settled();
    });
    return worker.state;
  });

/// The next build: the site with a changed page script, stamped as the build stamps it.
function nextBuild() {
  const next = fs.mkdtempSync(path.join(os.tmpdir(), "ft-next-build-"));
  for (const name of fs.readdirSync(site))
    fs.symlinkSync(path.join(site, name), path.join(next, name));
  fs.rmSync(path.join(next, "page.js"));
  fs.writeFileSync(
    path.join(next, "page.js"),
    `${fs.readFileSync(path.join(site, "page.js"), "utf8")}window.ftBuild = "next";\n`,
  );
  execFileSync("python3", [
    path.join(repository, "web/stamp_worker.py"),
    path.join(repository, "web/service-worker.js"),
    next,
  ]);
  return next;
}

test("a build whose picture pack is still half copied is refused and the kept build goes on, online and offline, until the copy is whole", async () => {
  const next = nextBuild();
  const [pack] = fs.readdirSync(next).filter((name) => /^assets-1x\b.*\.bin$/.test(name));
  const whole = fs.readFileSync(path.join(next, pack));
  fs.rmSync(path.join(next, pack));
  fs.writeFileSync(path.join(next, pack), whole.subarray(0, whole.length >> 1));

  const lasting = await openLastingBrowser();
  try {
    const page = await lasting.open("?trace", kTouchScreen);
    await traced(page, /^[\d.]+ scene Mainscreen$/);
    await keptOffline(page);
    const old = await cacheNames(page);
    assert.equal(old.length, 1);

    await lasting.startServer(next);
    assert.equal(await lookForUpdate(page), "redundant");
    assert.deepEqual(await cacheNames(page), old);
    await page.reload();
    await traced(page, /^[\d.]+ scene Mainscreen$/);
    assert.equal(await page.evaluate(() => window.ftBuild), undefined);
    assert.deepEqual(await missing(page), []);
    await lasting.stopServer();
    await page.reload();
    await traced(page, /^[\d.]+ scene Mainscreen$/);
    assert.deepEqual(await missing(page), []);

    // The copy finished: the next look installs the next build.
    fs.writeFileSync(path.join(next, pack), whole);
    await lasting.startServer(next);
    assert.equal(await lookForUpdate(page), "activated");
    await page.reload();
    await traced(page, /^[\d.]+ scene Mainscreen$/);
    assert.equal(await page.evaluate(() => window.ftBuild), "next");
    const names = await cacheNames(page);
    assert.equal(names.length, 1);
    assert.notDeepEqual(names, old);
    assert.deepEqual(await missing(page), []);
  } finally {
    await lasting.close();
    fs.rmSync(next, { recursive: true, force: true });
  }
});

test("a build published at the same address runs after two reloads, and the old build's cache is gone", async () => {
  const next = nextBuild();

  const lasting = await openLastingBrowser();
  try {
    const page = await lasting.open("?trace", kTouchScreen);
    await traced(page, /^[\d.]+ scene Mainscreen$/);
    await keptOffline(page);
    const [old] = await cacheNames(page);
    assert.equal((await cacheNames(page)).length, 1);

    await lasting.startServer(next);
    // The first reload still runs the kept build while the next one installs beside it.
    await page.reload();
    await traced(page, /^[\d.]+ scene Mainscreen$/);
    assert.equal(await page.evaluate(() => window.ftBuild), undefined);
    // Once the browser has looked for a newer build (Chromium does within a minute of the
    // reload), the next build installs, takes over and drops the old cache.
    for (
      let names = [old];
      names.length !== 1 || names[0] === old;
      names = await cacheNames(page)
    ) {
      await sleep(100);
    }

    await page.reload();
    await traced(page, /^[\d.]+ scene Mainscreen$/);
    assert.equal(await page.evaluate(() => window.ftBuild), "next");
    const names = await cacheNames(page);
    assert.equal(names.length, 1);
    assert.notEqual(names[0], old);
    assert.deepEqual(await missing(page), []);
  } finally {
    await lasting.close();
    fs.rmSync(next, { recursive: true, force: true });
  }
});

test("a road's link opens in the installed app with no server", async () => {
  const code = fs
    .readFileSync(path.join(__dirname, "meadow-road.footprints"), "utf8")
    .trim()
    .split("\n")[2];
  const lasting = await openLastingBrowser();
  try {
    const { page } = await openTitle(lasting);
    await keptOffline(page);
    await lasting.stopServer();
    const { page: linked } = await openTitle(lasting, `?trace#road=${code}`);
    await traced(linked, /^[\d.]+ log Roads from a link waiting in the grown-ups' corner: 1$/);
    assert.equal(await linked.evaluate(() => window.location.hash), "");
    assert.deepEqual(await missing(linked), []);
  } finally {
    await lasting.close();
  }
});
