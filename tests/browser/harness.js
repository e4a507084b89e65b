// Shared set-up of the browser tests: the real server on a port of its own with a fake xdg-open first on
// PATH, and Debian's Chromium through playwright-core with every request off this machine blocked.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const repo = path.resolve(__dirname, '..', '..');
const serverBinary = process.env.TESSALY_BIN || path.join(repo, 'build', 'tessaly');

const chromiumArgs = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// A port that no socket holds at the moment of asking. Another process may still take it before the
// server binds it: startServer then tries another.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// One run of a server program with these arguments: resolves once it says it listens (`port`, the
// one it names), or once it has exited (`code`, `signal`); either way with the `child`, its `exited`
// promise and `stderr()`, what it has said so far. A program that does neither within a generous
// while is killed.
function launch(binary, args, env) {
  const child = spawn(binary, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return new Promise((resolve) => {
    const stuck = setTimeout(() => child.kill('SIGKILL'), 120000);
    child.stderr.on('data', (chunk) => {
      stderr += chunk;
      const listening = /^Listening on port (\d+)\n/m.exec(stderr);
      if (listening) {
        clearTimeout(stuck);
        resolve({ child, exited, port: Number(listening[1]), stderr: () => stderr });
      }
    });
    exited.then(({ code, signal }) => {
      clearTimeout(stuck);
      resolve({ child, exited, code, signal, stderr: () => stderr });
    });
  });
}

// Starts the server on a free port with /port=N; when another process took that port first (the
// server says it cannot bind it and exits), it starts again on another. Each start has its own
// stand-in opener, so the addresses recorded are those of the server that runs. Rejects (the test
// fails) when the server does not start for any other reason. binary: another build (the benchmarks
// compare two).
async function startServer(extraArgs = [], binary = serverBinary) {
  const folders = [];
  const removeFolders = () => folders.forEach((dir) => fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5 }));
  for (let attempt = 1; ; ++attempt) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaly-opener-'));
    folders.push(dir);
    const opened = path.join(dir, 'opened.txt');
    fs.writeFileSync(path.join(dir, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
    const port = await freePort();
    const started = await launch(binary, [`/port=${port}`, ...extraArgs], { ...process.env, PATH: `${dir}:${process.env.PATH}` });
    if (started.port !== undefined) {
      const { child, exited } = started;
      return {
        port,
        pid: child.pid,
        url: `http://localhost:${port}/`,
        openedAddresses: () => (fs.existsSync(opened) ? fs.readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []),
        stderr: started.stderr,
        async stop() {
          if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
          const result = await exited;
          removeFolders();
          return result;
        },
      };
    }
    const taken = started.stderr().includes(`could not start on port ${port}: Address already in use`);
    if (!taken || attempt === 20) {
      removeFolders();
      throw new Error(`server did not start (exit ${started.code}, signal ${started.signal}): ${started.stderr()}`);
    }
  }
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

module.exports = { serverBinary, launch, startServer, startBrowser, serverAndBrowser, settled, readQrCodes, recordScriptsAndStyles, repo };
