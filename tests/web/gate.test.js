// The share gate on a tablet (1024 x 768 at pixel ratio 2, real touches): every launch asks
// other sums, drawn from the browser's entropy, and a launch with a seed asks the same again.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { browserForTests } = require("./browser.js");
const {
  kTouchScreen,
  traced,
  tap,
  openTitle,
  openLevelOne,
  gateOf,
  unfoldSettings,
} = require("./play.js");

const held = browserForTests();
const kTablet = { ...kTouchScreen, deviceScaleFactor: 2 };

/// The sums a launch at `query` asks on level 1's board: Share, the cross, Share again.
async function sumsOfALaunch(query) {
  const { page, title } = await openTitle(held.browser, query, kTablet);
  const board = await openLevelOne(page, title);
  const share = await unfoldSettings(page, board);
  const sums = [];
  let from = board;
  for (let gate = 0; gate < 2; ++gate) {
    await tap(page, share.view.x, share.view.y);
    from = (await traced(page, /^[\d.]+ host ShowShareDailog \(\)V called$/, from)) + 1;
    const shown = await gateOf(page);
    sums.push(`${shown.first}+${shown.second}`);
    await tap(page, shown.cross.x, shown.cross.y);
    await page.waitForFunction(
      () =>
        !window
          .ftDump()
          .children.some((node) => node.children.some((child) => child.picture === "HostSend.png")),
      { polling: 50 },
    );
  }
  await page.close();
  return sums;
}

test("two launches ask different sums; a seed asks the same again", async () => {
  const first = await sumsOfALaunch("?trace");
  const second = await sumsOfALaunch("?trace");
  // Two launches asking the same two sums by chance: about one in ten million.
  assert.notDeepEqual(first, second, `both launches asked ${first.join(", ")}`);
  assert.notEqual(first[0], first[1], "Share again asks a new sum");
  const seeded = await sumsOfALaunch("?trace&seed=4");
  assert.deepEqual(await sumsOfALaunch("?trace&seed=4"), seeded);
});
