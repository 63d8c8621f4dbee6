// The settings panel of the play scene, unfolded and switched by touches, checked on the page's
// trace and its running scene.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { browserForTests } = require("./browser.js");
const { traced, tap, sleep, shown, openTitle, openLevelOne, unfoldSettings } = require("./play.js");

const tests = browserForTests();

test("the panel's Volume and Music switches in level 1 set the effects and music volumes, off and on again", async () => {
  const { page, title } = await openTitle(tests.browser);
  const board = await openLevelOne(page, title);
  // The settings gear unfolds the row.
  await unfoldSettings(page, board);
  const cases = [
    { picture: "Volume_on.png", line: /^[\d.]+ effects volume 0$/, after: "Volume_off.png" },
    { picture: "Music_on.png", line: /^[\d.]+ music volume 0$/, after: "Music_off.png" },
    // Switched back on, the music plays at the title's volume, no longer the board's 0.2.
    { picture: "Music_off.png", line: /^[\d.]+ music volume 0\.3$/, after: "Music_on.png" },
    { picture: "Volume_off.png", line: /^[\d.]+ effects volume 1$/, after: "Volume_on.png" },
  ];
  let from = board;
  for (const { picture, line, after } of cases) {
    const [button] = await shown(page, picture);
    assert.ok(button, `${picture} is in the unfolded row`);
    await tap(page, button.view.x, button.view.y);
    from = await traced(page, line, from + 1);
    assert.equal((await shown(page, after)).length, 1, `${after} shows`);
    // A Volume tap blocks the row for 0.4 s.
    await sleep(600);
  }
  assert.deepEqual(
    page.ftLog.filter((text) => /page error/.test(text)),
    [],
  );
  await page.close();
});
