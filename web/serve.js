// Serves a folder on 127.0.0.1 (a secure origin for the browser) with the types the page needs.
//   node serve.js FOLDER [PORT]    PORT 0 takes a free one; the address is printed
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".wasm": "application/wasm",
  ".bin": "application/octet-stream",
  ".replay": "text/plain; charset=utf-8",
  ".png": "image/png",
};

// The file a request path names: under the folder of the longest matching prefix of `mounts`
// ("/" is the site), or null when the path climbs out of it; throws a URIError for a malformed
// escape.
function fileFor(mounts, pathname) {
  const prefix = Object.keys(mounts)
    .filter((p) => pathname.startsWith(p))
    .sort((a, b) => b.length - a.length)[0];
  const base = mounts[prefix];
  let rest = decodeURIComponent(pathname.slice(prefix.length));
  // A folder's address means its index page.
  if (rest === "" || rest.endsWith("/")) rest += "index.html";
  const file = path.join(base, rest);
  return file.startsWith(base + path.sep) ? file : null;
}

// Starts serving `root` on `port`, and each folder of `more` under its path prefix
// ({"/scripts/": DIR}); resolves with the server once it listens.
function serve(root, port, more = {}) {
  const mounts = { "/": path.resolve(root) };
  for (const [prefix, folder] of Object.entries(more)) mounts[prefix] = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let file;
    try {
      file = fileFor(mounts, new URL(request.url, "http://127.0.0.1").pathname);
    } catch (error) {
      // A path no file can have: the request's fault, and the server goes on.
      response.writeHead(400).end();
      return;
    }
    if (!file) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
      });
      response.end(bytes);
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const [root, port = "8080"] = process.argv.slice(2);
  if (!root) {
    console.error("usage: node serve.js FOLDER [PORT]");
    process.exit(2);
  }
  serve(root, Number(port)).then(
    (server) => {
      console.log(`Footprint Trails: http://127.0.0.1:${server.address().port}/`);
    },
    (error) => {
      console.error(`serve.js: ${error.message}`);
      process.exit(1);
    },
  );
}
