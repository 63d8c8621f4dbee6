// What the page writes lasts: the store and the shared picture outlive a killed browser, a
// damaged store is set aside, a save IndexedDB refuses is logged and made at the next one, and a
// page kept in the back/forward cache saves when left and plays on when restored.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { openBrowser, openLastingBrowser } = require("./browser.js");
const { kTouchScreen, traced, tap, sleep, shown, openTitle, openLevelOne } = require("./play.js");

const kStore = "/data/store.txt";
const kPicture = "/data/Image_Save.png";

/// Waits until no save of the writable folder to IndexedDB is running.
const saved = (page) => page.waitForFunction(() => Module.ftSaving === false, { polling: 50, timeout: 30000 });

const fileIn = (page, file) => page.evaluate((file) => Array.from(Module.FS.readFile(file)), file);

/// What IndexedDB holds of `file` (its bytes and time), read past the game's files.
const lastingFile = (page, file) => page.evaluate((file) => new Promise((resolve, reject) => {
  const opening = indexedDB.open("/data");
  opening.onerror = () => reject(opening.error);
  opening.onsuccess = () => {
    const reading = opening.result.transaction("FILE_DATA").objectStore("FILE_DATA").get(file);
    reading.onsuccess = () => {
      const entry = reading.result;
      opening.result.close();
      if (!entry) return resolve(null);
      // IDBFS keeps the bytes as they lie in its memory files, signed.
      const { buffer, byteOffset, length } = entry.contents;
      resolve({ bytes: Array.from(new Uint8Array(buffer, byteOffset, length)), time: entry.timestamp.getTime() });
    };
  };
}), file);

const logLines = (page, pattern) =>
  page.evaluate((source) => window.ftTrace.filter((line) => new RegExp(source).test(line)), pattern.source);

const kDamage = / log store .* (is damaged|cannot be read)/;

test("the store and the shared picture outlast a killed browser, and a damaged store is set aside with one log line", async () => {
  const lasting = await openLastingBrowser();
  try {
    const { page, title } = await openTitle(lasting);
    const board = await openLevelOne(page, title);
    await tap(page, 47, 58);
    await sleep(1200);
    const [share] = await shown(page, "Share.png");
    await tap(page, share.view.x, share.view.y);
    await traced(page, /^[\d.]+ picture saved Image_Save\.png$/, board);
    await saved(page);
    const picture = await fileIn(page, kPicture);
    const store = await fileIn(page, kStore);
    assert.deepEqual((await lastingFile(page, kPicture)).bytes, picture);

    await lasting.relaunch({ kill: true });
    const again = await lasting.open("?trace", kTouchScreen);
    await traced(again, /^[\d.]+ scene Mainscreen$/);
    assert.deepEqual(await logLines(again, kDamage), []);
    assert.deepEqual(await fileIn(again, kPicture), picture);
    assert.deepEqual(await fileIn(again, kStore), store);

    // The store damaged where it lasts, and the browser killed before the game could mend it.
    await saved(again);
    await again.evaluate((file) => new Promise((resolve, reject) => {
      Module.FS.writeFile(file, "footprint-trails store\nnot a number\n\u0000\u00ff");
      Module.FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
    }), kStore);
    await lasting.relaunch({ kill: true });
    const mended = await lasting.open("?trace", kTouchScreen);
    await traced(mended, /^[\d.]+ scene Mainscreen$/);
    assert.equal((await logLines(mended, kDamage)).length, 1);
    assert.deepEqual(await fileIn(mended, kPicture), picture);
    // The launch wrote a whole store again, and it lasts.
    await saved(mended);
    assert.deepEqual(await fileIn(mended, kStore), store);
    assert.deepEqual((await lastingFile(mended, kStore)).bytes, store);
  } finally {
    await lasting.close();
  }
});

test("a save IndexedDB refuses is logged once, the game plays on, and the next save makes it", async () => {
  const cases = [
    { fault: "throw", why: /could not be written to IndexedDB \(.*refused/ },
    // IndexedDB gives up on the whole write; IDBFS never answers.
    { fault: "abort", why: /could not be written to IndexedDB \(no answer from IndexedDB after 10 s\)/ },
  ];
  const browser = await openBrowser();
  try {
    for (const { fault, why } of cases) {
      const page = await browser.browser.newPage();
      // Every write to IndexedDB fails while window.ftRefuse names a fault.
      await page.evaluateOnNewDocument((fault) => {
        window.ftRefuse = fault;
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (...args) {
          if (window.ftRefuse === "throw") throw new DOMException("refused", "QuotaExceededError");
          const request = put.apply(this, args);
          if (window.ftRefuse === "abort") this.transaction.abort();
          return request;
        };
      }, fault);
      await page.setViewport(kTouchScreen);
      await page.goto(`${browser.origin}/?trace`);
      const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
      // The launch's store write is the save refused.
      await traced(page, new RegExp(`^[\\d.]+ log .*${why.source}`), 0, 20000);
      assert.equal((await logLines(page, / log The saved data could not be written/)).length, 1);
      await sleep(2700);
      await tap(page, 509, 498);
      await traced(page, /^[\d.]+ scene LevelScreen$/, title);

      // Hidden, the page saves again, and this time IndexedDB takes it.
      await page.evaluate(() => { window.ftRefuse = null; });
      const other = await browser.browser.newPage();
      await other.bringToFront();
      await page.waitForFunction(() => document.hidden);
      await saved(page);
      const store = await fileIn(page, kStore);
      const time = await page.evaluate((file) => Module.FS.stat(file).mtime.getTime(), kStore);
      assert.deepEqual(await lastingFile(page, kStore), { bytes: store, time });
      await other.close();
      await page.close();
    }
  } finally {
    await browser.close();
  }
});

test("a page left for another saves its store, and back from the back/forward cache it plays on with its sound and one listener each", async () => {
  const browser = await openBrowser();
  try {
    const page = await browser.browser.newPage();
    // The page's audio contexts and whether it was shown from the back/forward cache.
    await page.evaluateOnNewDocument(() => {
      window.ftContexts = [];
      const Original = window.AudioContext;
      window.AudioContext = function (...args) {
        const context = new Original(...args);
        window.ftContexts.push(context);
        return context;
      };
      window.ftRestored = false;
      window.addEventListener("pageshow", (event) => { window.ftRestored ||= event.persisted; });
    });
    await page.setViewport(kTouchScreen);
    await page.goto(`${browser.origin}/?trace`);
    const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
    // A touch lets the sound start.
    await tap(page, 900, 700);
    await sleep(2700);
    await saved(page);
    const session = await page.createCDPSession();
    const listeners = async () => {
      const counts = {};
      for (const target of ["window", "document", "document.getElementById('canvas')"]) {
        const { result } = await session.send("Runtime.evaluate", { expression: target });
        const { listeners } = await session.send("DOMDebugger.getEventListeners", { objectId: result.objectId });
        for (const { type } of listeners) counts[`${target} ${type}`] = (counts[`${target} ${type}`] || 0) + 1;
      }
      return counts;
    };
    const before = await listeners();
    const written = await page.evaluate((file) => Module.FS.stat(file).mtime.getTime(), kStore);

    await page.goto(`${browser.origin}/icon-192.png`);
    await page.goBack();
    assert.equal(await page.evaluate(() => window.ftRestored), true, "shown from the back/forward cache");
    const paused = await traced(page, /^[\d.]+ music pause$/, title);
    await traced(page, /^[\d.]+ music resume$/, paused);
    // Left, the page saved its store, and the save reached IndexedDB.
    await saved(page);
    const time = await page.evaluate((file) => Module.FS.stat(file).mtime.getTime(), kStore);
    assert.ok(time > written, `the store was written at ${written}, then ${time}`);
    assert.equal((await lastingFile(page, kStore)).time, time);
    assert.deepEqual(await page.evaluate(() => window.ftContexts.map((context) => context.state)), ["running"]);
    assert.deepEqual(await listeners(), before);

    // The loop runs and a tap is one tap.
    const from = (await page.evaluate(() => window.ftTrace.length));
    await tap(page, 509, 498);
    await traced(page, /^[\d.]+ scene LevelScreen$/, from);
    await sleep(500);
    const lines = (await page.evaluate(() => window.ftTrace.slice())).slice(from);
    assert.equal(lines.filter((line) => / scene /.test(line)).length, 1, lines.join("\n"));
    await page.close();
  } finally {
    await browser.close();
  }
});
