// A screen whose pixels at its pixel ratio pass the GPU's drawing-buffer limit: the canvas lowers
// its pixel ratio until its buffer fits, shows the title whole, and a tap lands where the finger
// is.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { browserForTests } = require("./browser.js");
const { kTouchScreen, traced, tap } = require("./play.js");

const holder = browserForTests();

/// The canvas's size, its context's drawing buffer and the largest buffer the GPU takes.
function buffers() {
  const canvas = document.getElementById("canvas");
  const gl = canvas.getContext("webgl2");
  const viewport = gl.getParameter(gl.MAX_VIEWPORT_DIMS);
  const renderbuffer = gl.getParameter(gl.MAX_RENDERBUFFER_SIZE);
  return {
    canvas: [canvas.width, canvas.height],
    drawn: [gl.drawingBufferWidth, gl.drawingBufferHeight],
    limit: [Math.min(renderbuffer, viewport[0]), Math.min(renderbuffer, viewport[1])],
  };
}

/// The colours at fractions of the screen, from a screenshot at 1/16 of the CSS size.
async function coloursAtFractions(page, points) {
  const { width, height } = page.viewport();
  const shot = await page.screenshot({
    type: "png",
    clip: { x: 0, y: 0, width, height, scale: 1 / 64 },
  });
  return page.evaluate(
    async (bytes, points) => {
      const picture = await createImageBitmap(
        new Blob([new Uint8Array(bytes)], { type: "image/png" }),
      );
      const canvas = new OffscreenCanvas(picture.width, picture.height);
      const context = canvas.getContext("2d");
      context.drawImage(picture, 0, 0);
      return points.map(({ x, y }) =>
        Array.from(
          context
            .getImageData(Math.floor(x * picture.width), Math.floor(y * picture.height), 1, 1)
            .data.slice(0, 3),
        ),
      );
    },
    Array.from(shot),
    points,
  );
}

/// Where a direct child of the title's layer showing `picture` is on a screen of `width` x
/// `height` CSS pixels: the design space fills the screen, and a narrow screen's layer is
/// squeezed across about the design's middle.
async function onTitle(page, picture, width, height) {
  const layer = (await page.evaluate(() => window.ftDump())).children[0];
  const node = layer.children.find((child) => child.picture === picture);
  assert.ok(node, `no ${picture} on the title`);
  const x = 512 + (node.x - 512) * layer.scaleX;
  return { x: (x * width) / 1024, y: ((768 - node.y) * height) / 768 };
}

const screens = [
  { name: "a 4K screen", width: 3840, height: 2160 },
  { name: "a large 4:3 screen", width: 2560, height: 1920 },
];
for (const { name, width, height } of screens) {
  test(`${name} at pixel ratio 4 draws within the drawing-buffer limit, the title whole, and a tap lands right`, async () => {
    const page = await holder.browser.open("?trace", {
      ...kTouchScreen,
      width,
      height,
      deviceScaleFactor: 4,
    });
    const title = await traced(page, /^[\d.]+ scene Mainscreen$/, 0, 60000);
    await page.waitForFunction(
      () => getComputedStyle(document.getElementById("loading")).opacity === "0",
      { polling: 50 },
    );
    const sizes = await page.evaluate(buffers);
    assert.ok(
      width * 4 > sizes.limit[0],
      `the screen's ${width * 4} pixels across pass the limit ${sizes.limit[0]}`,
    );
    assert.ok(
      sizes.canvas[0] <= sizes.limit[0] && sizes.canvas[1] <= sizes.limit[1],
      JSON.stringify(sizes),
    );
    assert.deepEqual(sizes.drawn, sizes.canvas, "the browser gives the buffer the canvas asks for");
    assert.ok(
      Math.abs(sizes.canvas[0] / sizes.canvas[1] - width / height) < 0.01,
      `aspect kept: ${sizes.canvas}`,
    );
    assert.ok(sizes.canvas[0] > width, `still more than a pixel a CSS pixel: ${sizes.canvas}`);

    // The sun in the top right, the sky in the top left, the meadow along the bottom.
    const [sun, sky, meadow] = await coloursAtFractions(page, [
      { x: 0.88, y: 0.14 },
      { x: 0.03, y: 0.03 },
      { x: 0.03, y: 0.97 },
    ]);
    assert.ok(sun[0] > 220 && sun[1] > 180 && sun[2] < 130, `the sun is ${sun}`);
    assert.ok(sky[2] > sky[0] + 40, `the sky is ${sky}`);
    assert.ok(meadow[1] > meadow[0] + 40 && meadow[1] > meadow[2] + 40, `the meadow is ${meadow}`);

    const music = await onTitle(page, "M_Music_on.png", width, height);
    await tap(page, music.x, music.y);
    await traced(page, /^[\d.]+ music volume 0$/, title);
    await page.close();
  });
}
