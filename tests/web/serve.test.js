// The development server answers every request, a malformed one with 400, and goes on serving.
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { test } = require("node:test");
const { serve } = require("../../web/serve.js");

/// The status `server` answers to a GET of the raw request path `target`.
const statusOf = (server, target) =>
  new Promise((resolve, reject) => {
    const request = http.get(
      { host: "127.0.0.1", port: server.address().port, path: target },
      (response) => {
        response.resume();
        resolve(response.statusCode);
      },
    );
    request.on("error", reject);
  });

test("a malformed or climbing path is refused and the server goes on serving", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "ft-serve-"));
  fs.writeFileSync(path.join(folder, "index.html"), "<!doctype html>");
  const server = await serve(folder, 0);
  try {
    const cases = [
      ["/%E0%A4%A", 400],
      ["/%", 400],
      ["/%C0%AF", 400],
      ["/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd", 403],
      ["/missing.png", 404],
      ["/", 200],
      ["/index.html", 200],
    ];
    for (const [target, status] of cases) {
      assert.equal(await statusOf(server, target), status, target);
      assert.equal(await statusOf(server, "/index.html"), 200, `after ${target}`);
    }
  } finally {
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
