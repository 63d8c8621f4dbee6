// What the page writes lasts: the store and the shared picture outlive a killed browser, a
// damaged store is set aside, a save IndexedDB refuses is logged and made at the next one, and a
// page kept in the back/forward cache saves when left and plays on when restored.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { openBrowser, openLastingBrowser } = require("./browser.js");
const {
  kTouchScreen,
  traced,
  tap,
  sleep,
  shown,
  openTitle,
  openLevelOne,
  titleStands,
  unfoldSettings,
} = require("./play.js");

const kStore = "/data/store.txt";
const kPicture = "/data/Image_Save.png";

/// Waits until no save of the writable folder to IndexedDB is running.
const saved = (page) =>
  page.waitForFunction(() => Module.ftSaving === false, { polling: 50, timeout: 30000 });

const fileIn = (page, file) => page.evaluate((file) => Array.from(Module.FS.readFile(file)), file);

/// What IndexedDB holds of `file` (its bytes and time), read past the game's files.
const lastingFile = (page, file) =>
  page.evaluate(
    (file) =>
      new Promise((resolve, reject) => {
        const opening = indexedDB.open("/data");
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const reading = opening.result
            .transaction("FILE_DATA")
            .objectStore("FILE_DATA")
            .get(file);
          reading.onsuccess = () => {
            const entry = reading.result;
            opening.result.close();
            if (!entry) return resolve(null);
            // IDBFS keeps the bytes as they lie in its memory files, signed.
            const { buffer, byteOffset, length } = entry.contents;
            resolve({
              bytes: Array.from(new Uint8Array(buffer, byteOffset, length)),
              time: entry.timestamp.getTime(),
            });
          };
        };
      }),
    file,
  );

const logLines = (page, pattern) =>
  page.evaluate(
    (source) => window.ftTrace.filter((line) => new RegExp(source).test(line)),
    pattern.source,
  );

const kDamage = / log store .* (is damaged|cannot be read)/;

test("the store and the shared picture outlast a killed browser, and a damaged store is set aside with one log line", async () => {
  const lasting = await openLastingBrowser();
  try {
    const { page, title } = await openTitle(lasting);
    const board = await openLevelOne(page, title);
    const share = await unfoldSettings(page, board);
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
    await again.evaluate(
      (file) =>
        new Promise((resolve, reject) => {
          Module.FS.writeFile(file, "footprint-trails store\nnot a number\n\u0000\u00ff");
          Module.FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
        }),
      kStore,
    );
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

/// The keys of every record of database `name`, read past the game.
const lastingKeys = (page, name) =>
  page.evaluate(
    (name) =>
      new Promise((resolve, reject) => {
        const opening = indexedDB.open(name);
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const db = opening.result;
          if (!db.objectStoreNames.contains("FILE_DATA")) {
            db.close();
            return resolve([]);
          }
          const reading = db.transaction("FILE_DATA").objectStore("FILE_DATA").getAllKeys();
          reading.onsuccess = () => {
            db.close();
            resolve(reading.result.map(String).sort());
          };
        };
      }),
    name,
  );

/// Puts `records` ([key, record]) into the IndexedDB of the page's origin as they are, past the game.
const putRecords = (page, records) =>
  page.evaluate(
    (records) =>
      new Promise((resolve, reject) => {
        const opening = indexedDB.open("/data");
        opening.onsuccess = () => {
          const writing = opening.result.transaction("FILE_DATA", "readwrite");
          for (const [key, record] of records) {
            // Dates do not pass into the page: `time` stands for one.
            const value = record && typeof record === "object" ? { ...record } : record;
            // A number of bytes stands for that many zeros.
            if (value !== record && value.contents) value.contents = new Uint8Array(value.contents);
            if (value !== record && "time" in value) {
              value.timestamp = new Date(value.time);
              delete value.time;
            }
            writing.objectStore("FILE_DATA").put(value, key);
          }
          writing.oncomplete = () => {
            opening.result.close();
            resolve();
          };
          writing.onerror = () => reject(writing.error);
        };
      }),
    records,
  );

const kSetAside = / log Saved data that cannot be used was set aside/;

test("records in IndexedDB that cannot be the folder's files are set aside once with one log line, and saving goes on", async () => {
  const lasting = await openLastingBrowser();
  try {
    const { page } = await openTitle(lasting);
    await saved(page);
    await page.close();
    const file = 0o100644;
    const damaged = [
      // A time that is no Date, on the store itself.
      ["/data/store.txt", { timestamp: "2026-01-01T00:00:00Z", mode: file, contents: [1, 2, 3] }],
      ["/data/junk", 42],
      ["/data/nothing", { time: 0, mode: file }],
      ["/elsewhere/picture.png", { time: 0, mode: file, contents: [1] }],
      // Past the largest file the game keeps.
      ["/data/junk.bin", { time: 0, mode: file, contents: 17 << 20 }],
    ];
    // Written from another page of the origin, so no game saves over them.
    const plain = await lasting.open("icon-192.png");
    await putRecords(plain, damaged);
    await plain.close();

    const again = await lasting.open("?trace", kTouchScreen);
    await traced(again, /^[\d.]+ scene Mainscreen$/);
    const lines = await logLines(again, kSetAside);
    assert.equal(lines.length, 1, lines.join("\n"));
    assert.match(lines[0], /: 5: .*too large/);
    // The launch's store write lands.
    await saved(again);
    const store = await fileIn(again, kStore);
    const time = await again.evaluate((file) => Module.FS.stat(file).mtime.getTime(), kStore);
    assert.deepEqual(await lastingFile(again, kStore), { bytes: store, time });
    const keys = await lastingKeys(again, "/data");
    for (const [key] of damaged.slice(1))
      assert.ok(!keys.includes(key), `${key} is still in the way`);
    assert.deepEqual(
      await lastingKeys(again, "/data set aside"),
      damaged.map(([key]) => key).sort(),
    );
    await again.close();

    const third = await lasting.open("?trace", kTouchScreen);
    await traced(third, /^[\d.]+ scene Mainscreen$/);
    assert.deepEqual(await logLines(third, kSetAside), []);
    assert.deepEqual(await fileIn(third, kStore), store);
  } finally {
    await lasting.close();
  }
});

test("a store the game sets aside is kept in IndexedDB under its new name, and the next launch finds nothing to set aside", async () => {
  const lasting = await openLastingBrowser();
  try {
    const { page } = await openTitle(lasting);
    await saved(page);
    await page.close();
    // Past the store's largest file, within the records the page loads: the game sets it aside.
    const tooLarge = 5 << 20;
    const plain = await lasting.open("icon-192.png");
    await putRecords(plain, [[kStore, { time: 0, mode: 0o100644, contents: tooLarge }]]);
    await plain.close();

    const again = await lasting.open("?trace", kTouchScreen);
    await traced(again, /^[\d.]+ scene Mainscreen$/);
    assert.equal((await logLines(again, kDamage)).length, 1);
    await saved(again);
    const aside = `${kStore}.set-aside`;
    const keys = await lastingKeys(again, "/data");
    assert.ok(keys.includes(aside), keys.join(", "));
    assert.deepEqual((await lastingFile(again, kStore)).bytes, await fileIn(again, kStore));
    await again.close();

    const third = await lasting.open("?trace", kTouchScreen);
    await traced(third, /^[\d.]+ scene Mainscreen$/);
    assert.deepEqual(await logLines(third, kDamage), []);
    assert.equal(await third.evaluate((file) => Module.FS.stat(file).size, aside), tooLarge);
  } finally {
    await lasting.close();
  }
});

test("a tab's save writes only the files it changed: the picture another tab saved outlasts this tab's store flush", async () => {
  const lasting = await openLastingBrowser();
  try {
    const first = await openTitle(lasting);
    await saved(first.page);
    const second = await openTitle(lasting);
    const board = await openLevelOne(second.page, second.title);
    const share = await unfoldSettings(second.page, board);
    await tap(second.page, share.view.x, share.view.y);
    await traced(second.page, /^[\d.]+ picture saved Image_Save\.png$/, board);
    await saved(second.page);
    const picture = await lastingFile(second.page, kPicture);
    assert.deepEqual(picture.bytes, await fileIn(second.page, kPicture));

    // The first tab, which never had the picture, is left and flushes its store.
    const before = (await lastingFile(first.page, kStore)).time;
    await first.page.goto(`${lasting.origin}/icon-192.png`);
    await first.page.goBack();
    await saved(first.page);
    const stored = await lastingFile(first.page, kStore);
    assert.ok(stored.time > before, `the store was saved at ${before}, then ${stored.time}`);
    assert.deepEqual(await lastingFile(first.page, kPicture), picture);

    const third = await lasting.open("?trace", kTouchScreen);
    await traced(third, /^[\d.]+ scene Mainscreen$/);
    assert.deepEqual(await fileIn(third, kPicture), picture.bytes);
  } finally {
    await lasting.close();
  }
});

test("a save IndexedDB refuses is logged once, the game plays on, and the next save makes it", async () => {
  const cases = [
    { fault: "throw", why: /could not be written to IndexedDB \(.*refused/ },
    // IndexedDB gives up on the whole write.
    { fault: "abort", why: /could not be written to IndexedDB \(.*abort/ },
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
      await titleStands(page);
      await tap(page, 509, 498);
      await traced(page, /^[\d.]+ scene LevelScreen$/, title);

      // Hidden, the page saves again, and this time IndexedDB takes it.
      await page.evaluate(() => {
        window.ftRefuse = null;
      });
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
      window.addEventListener("pageshow", (event) => {
        window.ftRestored ||= event.persisted;
      });
    });
    await page.setViewport(kTouchScreen);
    await page.goto(`${browser.origin}/?trace`);
    const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
    // A touch lets the sound start.
    await tap(page, 900, 700);
    await titleStands(page);
    await saved(page);
    const session = await page.createCDPSession();
    const listeners = async () => {
      const counts = {};
      for (const target of ["window", "document", "document.getElementById('canvas')"]) {
        const { result } = await session.send("Runtime.evaluate", { expression: target });
        const { listeners } = await session.send("DOMDebugger.getEventListeners", {
          objectId: result.objectId,
        });
        for (const { type } of listeners)
          counts[`${target} ${type}`] = (counts[`${target} ${type}`] || 0) + 1;
      }
      return counts;
    };
    const before = await listeners();
    const written = await page.evaluate((file) => Module.FS.stat(file).mtime.getTime(), kStore);

    await page.goto(`${browser.origin}/icon-192.png`);
    await page.goBack();
    assert.equal(
      await page.evaluate(() => window.ftRestored),
      true,
      "shown from the back/forward cache",
    );
    const paused = await traced(page, /^[\d.]+ music pause$/, title);
    await traced(page, /^[\d.]+ music resume$/, paused);
    // Left, the page saved its store, and the save reached IndexedDB.
    await saved(page);
    const time = await page.evaluate((file) => Module.FS.stat(file).mtime.getTime(), kStore);
    assert.ok(time > written, `the store was written at ${written}, then ${time}`);
    assert.equal((await lastingFile(page, kStore)).time, time);
    assert.deepEqual(await page.evaluate(() => window.ftContexts.map((context) => context.state)), [
      "running",
    ]);
    assert.deepEqual(await listeners(), before);

    // The loop runs and a tap is one tap.
    const from = await page.evaluate(() => window.ftTrace.length);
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
