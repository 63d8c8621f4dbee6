// The page as a tablet meets it: turned and resized after launch (the board keeps its launch
// aspect, letterboxed in the title meadow's green, and touches reach it through the letterbox),
// at pixel ratios 1 and 2, and sound held back until the first touch, under Chromium's rule
// that audio starts only after the page's first user activation.
"use strict";
const assert = require("node:assert/strict");
const { test, before, after } = require("node:test");
const { openBrowser } = require("./browser.js");
const { levelOneGuidePoints, trailInView, fingerWay } = require("./level.js");
const {
  kTouchScreen,
  traced,
  tap,
  drag,
  sleep,
  shown,
  letterbox,
  turn,
  openTitle,
  openLevelOne,
  titleStands,
  titleStandsInPage,
} = require("./play.js");

/// The bars' colour: the meadow of the title's background.
const kMeadow = [126, 217, 87];

let browser;
before(async () => {
  browser = await openBrowser({}, ["--autoplay-policy=document-user-activation-required"]);
});
after(async () => {
  await browser.close();
});

/// The longest trail the game has logged since trace line `from`.
async function trailLength(page, from) {
  const lines = await page.evaluate(() => window.ftTrace.slice());
  const steps = lines
    .slice(from)
    .map((line) => line.match(/ log currentStep (\d+)$/))
    .filter(Boolean)
    .map((match) => Number(match[1]));
  return Math.max(0, ...steps);
}

/// How `shot` (a page screenshot) shows the view against `reference` (the view filling the
/// page): the share of the view's pixels that differ from the reference scaled into place by
/// more than 40 levels, and the share of the bars' pixels that are not the meadow's green.
async function compareLetterboxed(page, reference, shot, box) {
  return page.evaluate(
    async (referenceBytes, shotBytes, box, meadow) => {
      const decode = async (bytes) =>
        createImageBitmap(new Blob([new Uint8Array(bytes)], { type: "image/png" }));
      const [wanted, got] = [await decode(referenceBytes), await decode(shotBytes)];
      const pixels = (draw) => {
        const canvas = new OffscreenCanvas(got.width, got.height);
        const context = canvas.getContext("2d");
        draw(context);
        return context.getImageData(0, 0, got.width, got.height).data;
      };
      const ratio = got.width / box.width;
      const view = {
        x: box.left * ratio,
        y: box.top * ratio,
        w: 1024 * box.scale * ratio,
        h: 768 * box.scale * ratio,
      };
      const expected = pixels((context) =>
        context.drawImage(wanted, view.x, view.y, view.w, view.h),
      );
      const actual = pixels((context) => context.drawImage(got, 0, 0));
      let inView = 0;
      let differing = 0;
      let onBars = 0;
      let offColour = 0;
      for (let y = 0; y < got.height; ++y) {
        for (let x = 0; x < got.width; ++x) {
          const i = (y * got.width + x) * 4;
          // A pixel row or column at the view's edge is partly both.
          const inside =
            x >= view.x + 1 &&
            x < view.x + view.w - 1 &&
            y >= view.y + 1 &&
            y < view.y + view.h - 1;
          const outside =
            x < view.x - 1 ||
            x >= view.x + view.w + 1 ||
            y < view.y - 1 ||
            y >= view.y + view.h + 1;
          if (inside) {
            ++inView;
            if ([0, 1, 2].some((c) => Math.abs(actual[i + c] - expected[i + c]) > 40)) ++differing;
          } else if (outside) {
            ++onBars;
            if ([0, 1, 2].some((c) => Math.abs(actual[i + c] - meadow[c]) > 2)) ++offColour;
          }
        }
      }
      return {
        differing: differing / inView,
        bars: onBars,
        offColour: onBars ? offColour / onBars : 0,
      };
    },
    Array.from(reference),
    Array.from(shot),
    box,
    kMeadow,
  );
}

for (const deviceScaleFactor of [1, 2]) {
  test(`at pixel ratio ${deviceScaleFactor}, turning the tablet letterboxes the board and touches still lay footprints`, async () => {
    const page = await browser.open("?trace", { ...kTouchScreen, deviceScaleFactor });
    const title = await traced(page, /^[\d.]+ scene Mainscreen$/);
    await titleStands(page);
    const board = await openLevelOne(page, title);
    const landscape = await page.screenshot({ type: "png" });

    const way = fingerWay(trailInView(levelOneGuidePoints(), 1, 80, 50), 12);
    const third = Math.floor(way.length / 3);
    const views = [
      { width: 768, height: 1024, part: way.slice(third - 1, 2 * third) },
      { width: 1024, height: 768, part: way.slice(2 * third - 1) },
    ];
    await drag(page, way.slice(0, third));
    let laid = await trailLength(page, board);
    assert.ok(laid > 3, `${laid} footprints before turning`);
    for (const { width, height, part } of views) {
      await turn(page, width, height, deviceScaleFactor);
      const box = letterbox(width, height);
      const shot = await page.screenshot({ type: "png" });
      const seen = await compareLetterboxed(page, landscape, shot, { ...box, width });
      // Footprints laid since the reference, and the board's own particles, differ a little.
      assert.ok(seen.differing < 0.05, `${width}x${height}: ${JSON.stringify(seen)}`);
      assert.equal(seen.bars > 0, width !== 1024, `${width}x${height}: ${JSON.stringify(seen)}`);
      assert.ok(seen.offColour < 0.001, `${width}x${height}: ${JSON.stringify(seen)}`);

      // The finger goes on along the road where the letterboxed board shows it.
      await drag(
        page,
        part.map((p) => ({ x: box.left + p.x * box.scale, y: box.top + p.y * box.scale })),
      );
      const now = await trailLength(page, board);
      assert.ok(now > laid, `${width}x${height}: ${now} footprints after ${laid}`);
      laid = now;
    }
    await page.close();
  });
}

/// Before the page's scripts: Web Audio's calls noted in order in window.ftAudio. Gains are
/// named by the order they are made (the page makes the music's first, then the effects'), a
/// sound by the size of the file it was decoded from.
function recordWebAudio() {
  window.ftAudio = [];
  window.ftContexts = [];
  const note = (entry) =>
    window.ftAudio.push({ ...entry, state: window.ftContexts.map((c) => c.state).join() });
  const Context = window.AudioContext;
  window.AudioContext = function (...args) {
    const context = new Context(...args);
    window.ftContexts.push(context);
    return context;
  };
  window.AudioContext.prototype = Context.prototype;
  const sizes = new WeakMap();
  const decode = BaseAudioContext.prototype.decodeAudioData;
  BaseAudioContext.prototype.decodeAudioData = function (bytes, ...rest) {
    const size = bytes.byteLength;
    return decode.call(this, bytes, ...rest).then((buffer) => {
      sizes.set(buffer, size);
      return buffer;
    });
  };
  const gains = new WeakMap();
  let made = 0;
  const createGain = BaseAudioContext.prototype.createGain;
  BaseAudioContext.prototype.createGain = function () {
    const node = createGain.call(this);
    gains.set(node.gain, made++);
    return node;
  };
  const value = Object.getOwnPropertyDescriptor(AudioParam.prototype, "value");
  Object.defineProperty(AudioParam.prototype, "value", {
    get() {
      return value.get.call(this);
    },
    set(v) {
      if (gains.has(this))
        note({ call: "gain", gain: gains.get(this), value: Math.round(v * 100) / 100 });
      value.set.call(this, v);
    },
  });
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    note({ call: "start", size: sizes.get(this.buffer), loop: this.loop });
    return start.apply(this, args);
  };
}

/// Evaluates `fn(...args)` in `page` as the page itself would, not as a user: puppeteer's own
/// evaluate counts as a user gesture and would unlock the sound.
async function quietly(page, fn, ...args) {
  const session = await page.createCDPSession();
  const { result, exceptionDetails } = await session.send("Runtime.evaluate", {
    expression: `(${fn})(...${JSON.stringify(args)})`,
    awaitPromise: true,
    returnByValue: true,
  });
  await session.detach();
  if (exceptionDetails) throw new Error(exceptionDetails.text);
  return result.value;
}

/// Waits without a user gesture until `fn(...args)` is true in `page`.
async function quietlyUntil(page, fn, ...args) {
  for (let tries = 0; tries < 400; ++tries) {
    if (await quietly(page, fn, ...args)) return;
    await sleep(50);
  }
  throw new Error(`never true in the page: ${fn}`);
}

/// traced() without a user gesture.
async function quietlyTraced(page, pattern) {
  await quietlyUntil(
    page,
    (source) => window.ftTrace.some((line) => new RegExp(source).test(line)),
    pattern.source,
  );
}

/// Waits until `done(lines)` holds for what the page has played (heard() lines); returns them.
async function heardUntil(heard, done) {
  for (let tries = 0; tries < 400; ++tries) {
    const lines = await heard();
    if (done(lines)) return lines;
    await sleep(50);
  }
  throw new Error(`not heard: ${(await heard()).join(", ")}`);
}

test("sound waits for the first touch, then the music starts at the volume the switches set, without the earlier sounds", async () => {
  const page = await browser.browser.newPage();
  await page.evaluateOnNewDocument(recordWebAudio);
  await page.setViewport(kTouchScreen);
  await page.goto(`${browser.origin}/?trace`);
  // The launch's music and the title's sound were asked for.
  await quietlyTraced(page, /^[\d.]+ scene Mainscreen$/);
  await quietlyTraced(page, /^[\d.]+ music play BG\.mp3 loop$/);
  await quietlyTraced(page, /^[\d.]+ effect play title\.mp3$/);
  await quietlyUntil(page, titleStandsInPage);
  const named = await quietly(page, async () => (await (await fetch("assets.json")).json()).common);
  const nameOf = (size) =>
    (named.find((entry) => entry.size === size) || { path: `${size} bytes` }).path;
  const heard = async () =>
    (await quietly(page, () => window.ftAudio)).map((entry) =>
      entry.call === "start"
        ? `start ${nameOf(entry.size)}${entry.loop ? " loop" : ""}`
        : `${entry.gain === 0 ? "music" : entry.gain === 1 ? "effects" : "an effect's"} gain ${entry.value}`,
    );

  assert.deepEqual(await quietly(page, () => window.ftContexts.map((c) => c.state)), ["suspended"]);
  assert.deepEqual(await heard(), [], "nothing plays and no volume is set before a gesture");

  // The first touch is on the music switch: the music goes off as the sound unlocks.
  const [music] = await shown({ evaluate: (fn) => quietly(page, fn) }, "M_Music_on.png");
  await tap(page, music.view.x, music.view.y);
  const off = await traced(page, /^[\d.]+ music volume 0$/);
  // The context runs and the touch's click has started.
  await page.waitForFunction(() => window.ftContexts.every((c) => c.state === "running"), {
    polling: 50,
    timeout: 20000,
  });
  const unlocked = await heardUntil(heard, (lines) => lines.includes("start click.mp3"));
  assert.deepEqual(await page.evaluate(() => window.ftContexts.map((c) => c.state)), ["running"]);
  // The switch's click is as recent as the touch; the title's sound from the launch is over.
  assert.deepEqual(
    unlocked.filter((line) => !line.startsWith("an effect's")),
    ["music gain 0", "effects gain 1", "start BG.mp3 loop", "start click.mp3"],
  );

  // Later calls go straight through. The switch takes the next tap once its press is over.
  await page.waitForFunction(
    () => {
      const find = (node) =>
        node.picture === "M_Music_off.png" ? node : node.children.map(find).find(Boolean);
      const button = find(window.ftDump());
      return Boolean(button) && button.actions === 0;
    },
    { polling: 50, timeout: 20000 },
  );
  await tap(page, music.view.x, music.view.y);
  await traced(page, /^[\d.]+ music volume 0\.3$/, off + 1);
  const later = await heardUntil(heard, (lines) =>
    lines.slice(unlocked.length).some((line) => line.startsWith("music")),
  );
  assert.deepEqual(
    later.slice(unlocked.length).filter((line) => line.startsWith("music")),
    ["music gain 0.3"],
  );
  await page.close();
});
