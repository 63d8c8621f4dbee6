// Comparisons of what two runners wrote: scene dumps and pictures.
"use strict";

/// Where two dumps differ (numbers within `tolerance`), as "path: what" lines; empty when alike.
function dumpDifferences(a, b, tolerance, at = "$") {
  if (typeof a === "number" && typeof b === "number") {
    return Math.abs(a - b) <= tolerance ? [] : [`${at}: ${a} vs ${b}`];
  }
  if (Array.isArray(a) && Array.isArray(b)) {
    if (a.length !== b.length) return [`${at}: ${a.length} vs ${b.length} children`];
    return a.flatMap((item, i) => dumpDifferences(item, b[i], tolerance, `${at}[${i}]`));
  }
  if (a && b && typeof a === "object" && typeof b === "object") {
    const keys = Object.keys(a);
    if (keys.join() !== Object.keys(b).join()) return [`${at}: keys ${keys} vs ${Object.keys(b)}`];
    return keys.flatMap((key) => dumpDifferences(a[key], b[key], tolerance, `${at}.${key}`));
  }
  return a === b ? [] : [`${at}: ${JSON.stringify(a)} vs ${JSON.stringify(b)}`];
}

/// The share of pixels whose red, green or blue differs by more than `levels`, decoding both
/// PNGs in `page`; throws when their sizes differ.
async function differingShare(page, pngA, pngB, levels) {
  return page.evaluate(
    async (a, b, levels) => {
      async function pixels(bytes) {
        const blob = new Blob([new Uint8Array(bytes)], { type: "image/png" });
        const bitmap = await createImageBitmap(blob, {
          premultiplyAlpha: "none",
          colorSpaceConversion: "none",
        });
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height);
      }
      const [first, second] = [await pixels(a), await pixels(b)];
      if (first.width !== second.width || first.height !== second.height) {
        throw new Error(`sizes ${first.width}x${first.height} vs ${second.width}x${second.height}`);
      }
      let differing = 0;
      for (let i = 0; i < first.data.length; i += 4) {
        for (let c = 0; c < 3; ++c) {
          if (Math.abs(first.data[i + c] - second.data[i + c]) > levels) {
            ++differing;
            break;
          }
        }
      }
      return differing / (first.width * first.height);
    },
    Array.from(pngA),
    Array.from(pngB),
    levels,
  );
}

module.exports = { dumpDifferences, differingShare };
