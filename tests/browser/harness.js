// Shared set-up of the browser tests: the real server on a port of its own with a fake xdg-open first on
// PATH, and Debian's Chromium through playwright-core with every request off this machine blocked.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const repo = path.resolve(__dirname, '..', '..');
const serverBinary = process.env.TESSALY_BIN || path.join(repo, 'build', 'tessaly');

const chromiumArgs = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// Starts the server on a port the system picks as the server binds it (/port=0), so that no other
// process can take the port in between; the server names it on stderr. Rejects (the test fails)
// when it does not listen within the time.
async function startServer(extraArgs = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaly-opener-'));
  const opened = path.join(dir, 'opened.txt');
  const opener = path.join(dir, 'xdg-open');
  fs.writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
  const child = spawn(serverBinary, ['/port=0', ...extraArgs], {
    env: { ...process.env, PATH: `${dir}:${process.env.PATH}` },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  const deadline = Date.now() + 60000;
  let listening;
  while (!(listening = /Listening on port (\d+)/.exec(stderr))) {
    if (child.exitCode !== null || Date.now() > deadline) {
      child.kill('SIGKILL');
      throw new Error(`server did not start: ${stderr}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  const port = Number(listening[1]);
  return {
    port,
    url: `http://localhost:${port}/`,
    openedAddresses: () => (fs.existsSync(opened) ? fs.readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []),
    stderr: () => stderr,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      const result = await exited;
      fs.rmSync(dir, { recursive: true, force: true });
      return result;
    },
  };
}

// A fresh Chromium profile; requests leave only for this machine. The conference service gets a
// stand-in page, recorded in `outside`. cache: keep the browser's HTTP cache, which intercepting
// requests turns off; other hosts are then unknown to the browser, and nothing is recorded. The
// other options go to the context (viewport, deviceScaleFactor).
async function startBrowser({ cache = false, ...options } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaly-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: cache ? [...chromiumArgs, '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost'] : chromiumArgs,
    ...options,
  });
  const outside = [];
  if (!cache) await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.hostname === 'localhost' || url.hostname === '127.0.0.1') return route.continue();
    outside.push(url.href);
    if (url.hostname === 'meet.jit.si') {
      return route.fulfill({ status: 200, contentType: 'text/html', body: '<html><body>conference stand-in</body></html>' });
    }
    return route.abort();
  });
  return {
    context,
    outside,
    async newPage(server) {
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForFunction(() => document.documentElement.dataset.ready === '1');
      return page;
    },
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Waits until the page has no event under way.
async function settled(page) {
  await page.waitForFunction(() => !document.documentElement.dataset.busy);
}

// A server and a browser for the tests of one file, started before them and stopped after them;
// the server must stop cleanly.
// `browserOptions` go to startBrowser; clipboard access is granted to the server's page; `ready`,
// if given, is awaited with both started, before the first test.
function serverAndBrowser(browserOptions = {}, ready = async () => {}) {
  const { before, after } = require('node:test');
  const env = {};
  before(async () => {
    env.server = await startServer();
    env.browser = await startBrowser(browserOptions);
    await env.browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: env.server.url.replace(/\/$/, '') });
    await ready(env);
  });
  after(async () => {
    if (env.browser) await env.browser.close();
    // The server stops cleanly whatever the tests did to it.
    if (env.server) require('node:assert/strict').deepEqual(await env.server.stop(), { code: 0, signal: null });
  });
  return env;
}

// The text of every QR symbol that zbar finds in an image (a PNG screenshot or the page's JPEG),
// through the test tool built beside the server.
function readQrCodes(image) {
  const tool = path.join(path.dirname(serverBinary), 'tests', 'browser', 'qr_decode');
  return execFileSync(tool, { input: image }).toString().split('\n').filter(Boolean);
}

// Records the scripts and styles a page loads from now on: path, the status on the wire (a
// revalidated file is 304 there, though the page gets the cached 200) and whether it came from the
// cache without a request. Returns a function that gives them.
async function recordScriptsAndStyles(context, page) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  const requests = new Map();
  const of = (id) => requests.get(id) || requests.set(id, {}).get(id);
  cdp.on('Network.responseReceived', ({ requestId, response }) => {
    Object.assign(of(requestId), { path: new URL(response.url).pathname, cached: response.fromDiskCache || response.fromMemoryCache });
  });
  cdp.on('Network.responseReceivedExtraInfo', ({ requestId, statusCode }) => { of(requestId).status = statusCode; });
  return () => [...requests.values()].filter((r) => /\.(js|css)$/.test(r.path || ''));
}

module.exports = { startServer, startBrowser, serverAndBrowser, settled, readQrCodes, recordScriptsAndStyles, repo };
