// Opens the built page in Debian's headless Chromium through puppeteer-core (which never
// downloads a browser of its own), served from 127.0.0.1.
"use strict";
const { before, after } = require("node:test");
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const { serve } = require("../../web/serve.js");

const repository = path.resolve(__dirname, "../..");
/// The built page (build-web/site) and a native build with the launcher (build/).
const site = process.env.FT_WEB_SITE || path.join(repository, "build-web/site");
const nativeBuild = process.env.FT_NATIVE_BUILD || path.join(repository, "build");
const chromium = process.env.FT_CHROMIUM || "/usr/bin/chromium";

function chromiumArguments(profile, extra) {
  const args = [
    ...extra,
    "--headless",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    // WebGL on SwiftShader, which Chromium no longer falls back to by itself.
    "--enable-unsafe-swiftshader",
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
  return args;
}

/// Debian's headless Chromium on the profile folder `profile`, which outlasts the browser,
/// started with `extra` arguments too.
function launchChromium(profile, extra = []) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: chromiumArguments(profile, extra),
  });
}

/// A new tab of `browser` of `viewport` showing `address`, its console lines in page.ftLog.
async function openTab(browser, address, viewport = { width: 1024, height: 768 }) {
  const page = await browser.newPage();
  const log = [];
  page.on("console", (message) => log.push(message.text()));
  page.on("pageerror", (error) => log.push(`page error: ${error.message}`));
  await page.setViewport(viewport);
  await page.goto(address);
  page.ftLog = log;
  return page;
}

/// A browser with a fresh profile, started with `extraArguments` too, and a server of the site
/// (and `mounts`, see serve.js); close() ends both and removes the profile.
async function openBrowser(mounts = {}, extraArguments = []) {
  if (!fs.existsSync(path.join(site, "index.html"))) {
    throw new Error(`no page in ${site}: build it with cmake --build --preset web`);
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ft-chromium-"));
  const server = await serve(site, 0, mounts);
  const browser = await launchChromium(profile, extraArguments);
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    browser,
    /// A new tab of `viewport` (1024 x 768 by default) showing the page with `query`.
    open: (query, viewport) => openTab(browser, `${origin}/${query}`, viewport),
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/// A browser on a profile folder that outlasts it and a server of `root` that can stop and start
/// again at the same address, for what must last: offline starts, updates, saved data. The
/// browser can be relaunched on the profile, closed cleanly or killed; close() ends everything
/// and removes the profile.
async function openLastingBrowser(root = site) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ft-chromium-"));
  let server = await serve(root, 0);
  const port = server.address().port;
  const origin = `http://127.0.0.1:${port}`;
  let browser = await launchChromium(profile);
  const stopServer = async () => {
    if (!server) return;
    // Chromium keeps its connections open; close() would wait for them.
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    server = null;
  };
  const endBrowser = async (kill) => {
    if (!kill) return browser.close();
    const chromiumProcess = browser.process();
    const ended = new Promise((resolve) => chromiumProcess.once("exit", resolve));
    chromiumProcess.kill("SIGKILL");
    await ended;
  };
  return {
    origin,
    get browser() {
      return browser;
    },
    open: (query, viewport) => openTab(browser, `${origin}/${query}`, viewport),
    stopServer,
    /// Serves `folder` (another build of the site) at the same address.
    async startServer(folder = root) {
      await stopServer();
      server = await serve(folder, port);
    },
    /// A new browser on the same profile after this one is closed, or killed with SIGKILL.
    async relaunch({ kill = false } = {}) {
      await endBrowser(kill);
      browser = await launchChromium(profile);
    },
    async close() {
      await browser.close();
      await stopServer();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/// Waits for the replay's end and returns what the page handed back: status, error, trace
/// lines and output files (as Buffers).
async function replayResult(page, timeout = 60000) {
  await page.waitForFunction("window.ftResult", { timeout, polling: 100 });
  const result = await page.evaluate(() => window.ftResult);
  const files = {};
  for (const [name, bytes] of Object.entries(result.files)) files[name] = Buffer.from(bytes);
  return { ...result, files };
}

/// A copy of the site in `folder` whose asset packs hold the assets of `assets` (the page's
/// files are linked, not copied).
function siteWithAssets(folder, assets) {
  fs.mkdirSync(folder, { recursive: true });
  for (const name of fs.readdirSync(site)) {
    if (!/^assets[-.]/.test(name)) fs.symlinkSync(path.join(site, name), path.join(folder, name));
  }
  execFileSync("python3", [path.join(repository, "web/pack_assets.py"), assets, folder]);
}

// One browser for the tests of a file, opened before the first and closed after the last:
// the holder's `browser` is it while they run.
function browserForTests() {
  const holder = {};
  before(async () => {
    holder.browser = await openBrowser();
  });
  after(async () => {
    await holder.browser.close();
  });
  return holder;
}

module.exports = {
  browserForTests,
  openBrowser,
  openLastingBrowser,
  launchChromium,
  openTab,
  replayResult,
  siteWithAssets,
  repository,
  nativeBuild,
  site,
};
