// Keeps the game playable offline: at install it puts the page, the module, the asset index, the
// common pack and the picture pack of the density the page asked for (?pictures=1x|2x) in a
// cache named after the build, and serves them from there first. A new build (its stamp differs,
// so this file does) installs beside the old one, takes over and deletes the old caches. A build
// whose files are not all as stamped (a copy to the host not finished) does not install: the
// old one goes on serving, and the browser tries again at its next look.
"use strict";
// The build's stamp and files (each name's size and SHA-256), written by stamp_worker.py.
self.ftSite = null;

const kScope = self.registration.scope;
const kPictures = new URL(self.location.href).searchParams.get("pictures") === "2x" ? "2x" : "1x";
// The caches of this copy of the site: another copy on the same origin keeps its own.
const kCachePrefix = `${kScope}|`;
const kCache = `${kCachePrefix}${self.ftSite.build}|${kPictures}`;
const kPicturePack = /^assets-(1x|2x)\./;
const kNames = Object.keys(self.ftSite.files);

/// The address a site file is cached under; the page is cached as the site's folder, the address
/// a static host always serves it at.
function addressOf(name) {
  return name === "index.html" ? kScope : new URL(name, kScope).href;
}

const kAddresses = new Map(kNames.map((name) => [addressOf(name), name]));

function precached() {
  return kNames
    .filter((name) => !kPicturePack.test(name) || name.startsWith(`assets-${kPictures}.`))
    .map(addressOf);
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/// Fetches the site file at `address` past the HTTP cache; throws unless it is whole and as
/// stamped.
async function fetchStamped(address, request = new Request(address, { cache: "reload" })) {
  const response = await fetch(request);
  if (!response.ok) throw new Error(`${address}: HTTP ${response.status}`);
  const kept = response.clone();
  const bytes = await response.arrayBuffer();
  const { size, sha256 } = self.ftSite.files[kAddresses.get(address)];
  if (bytes.byteLength !== size || hex(await crypto.subtle.digest("SHA-256", bytes)) !== sha256) {
    throw new Error(`${address}: ${bytes.byteLength} bytes, not the ${size} stamped`);
  }
  return kept;
}

/// The cached address `request` is for, or null when it is not one of the site's files.
function cachedAddress(request) {
  const url = new URL(request.url);
  const bare = url.origin + url.pathname;
  if (request.mode === "navigate") {
    // The page with any query (?trace) is the one page.
    return bare === kScope || bare === `${kScope}index.html` ? kScope : null;
  }
  return url.search === "" && kAddresses.has(bare) ? bare : null;
}

async function fromCache(address, request) {
  const cache = await caches.open(kCache);
  const hit = await cache.match(address);
  if (hit) return hit;
  // The other density's pack, fetched when the page changed its mind: kept for next time.
  try {
    const response = await fetchStamped(address, request);
    await cache.put(address, response.clone());
    return response;
  } catch (error) {
    return fetch(request);
  }
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      // Past the browser's HTTP cache, so the cache holds this build's files and no older ones;
      // nothing is kept unless every file is as stamped.
      const addresses = precached();
      const responses = await Promise.all(addresses.map((address) => fetchStamped(address)));
      const cache = await caches.open(kCache);
      await Promise.all(responses.map((response, i) => cache.put(addresses[i], response)));
      // The page loaded everything it needs at its start, so the new build may take over at once.
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      const names = await caches.keys();
      await Promise.all(
        names
          .filter((name) => name.startsWith(kCachePrefix) && name !== kCache)
          .map((name) => caches.delete(name)),
      );
      await self.clients.claim();
    })(),
  );
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  const address = cachedAddress(event.request);
  if (address) event.respondWith(fromCache(address, event.request));
});
