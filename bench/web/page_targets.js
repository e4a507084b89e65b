// The page's targets, two server builds side by side in one run:
//   [RUNS=n] node bench/web/page_targets.js OLD_BINARY NEW_BINARY [pages] [--paint | --empty | --events]
// For each build: bytes and server CPU of a first page (gzip accepted) with no rooms and with
// 10,000 rooms of 100 characters; server CPU of a tick and of a Create; first paint in Chromium on
// a 1.6 Mbit/s line (CDP network emulation, a fresh profile each load); and what a second load in
// the same browser fetches again. --paint: the first paint alone, on servers that only took their
// rooms; --empty: the page with no rooms alone; --events: a Create and a tick alone. Server CPU is
// read from /proc (the scheduler's run time). Medians of runs taken in turn on the two builds.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const zlib = require('node:zlib');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { recordScriptsAndStyles, startServer } = require('../../tests/browser/harness');

const paintOnly = process.argv.includes('--paint');
const emptyOnly = process.argv.includes('--empty');
const eventsOnly = process.argv.includes('--events');
const [oldBinary, newBinary, pagesArg] = process.argv.slice(2).filter((a) => !a.startsWith('--'));
if (!oldBinary || !newBinary) {
  console.error('usage: node bench/web/page_targets.js OLD_BINARY NEW_BINARY [pages]');
  process.exit(2);
}
const PAGES = Number(pagesArg || 400);
const RUNS = Number(process.env.RUNS || 3);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const roomName = (prefix, i) => `${prefix}${i} `.padEnd(100, 'X');

// A build's server on a port of its own, started as the browser tests start theirs.
async function startSide(binary, label) {
  const server = await startServer([], binary);
  return { ...server, label, url: `http://127.0.0.1:${server.port}/` };
}

// The CPU time of every thread of the process, in nanoseconds from the scheduler (finer than the
// 10 ms ticks of /proc/PID/stat); the server's threads live as long as it does.
function cpuSeconds(pid) {
  let ns = 0;
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    ns += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
  }
  return ns / 1e9;
}

// One keep-alive connection per source address; a new address every few hundred pages, so the
// per-address caps never refuse a measurement.
let addressCount = 0;
function agent() {
  const n = addressCount++;
  return new http.Agent({ keepAlive: true, maxSockets: 1, localAddress: `127.9.${1 + Math.floor(n / 250)}.${1 + (n % 250)}` });
}

function request(server, agentOf, method, target, body, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: server.port, method, path: target, agent: agentOf, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    if (body) req.write(body);
    req.end();
  });
}

class Session {
  constructor(server) { this.server = server; this.agent = agent(); this.seq = 0; }
  async open() {
    const page = await request(this.server, this.agent, 'GET', '/', null);
    this.id = /"session":"([0-9a-f]+)"/.exec(page.body.toString())[1];
    return this;
  }
  event(control, event, values = {}) {
    const body = JSON.stringify({ session: this.id, seq: ++this.seq, control, event, values });
    return request(this.server, this.agent, 'POST', '/event', body, { 'Content-Type': 'application/json', 'Accept-Encoding': 'gzip' });
  }
}

// New rooms one address may make in an hour; a filler moves to a new address (a new page) before
// it runs out.
const ROOMS_PER_ADDRESS = 100;

async function fill(server, from, to) {
  await Promise.all(Array.from({ length: 8 }, async (_, f) => {
    let s;
    for (let i = from + f, made = 0; i < to; i += 8, ++made) {
      if (made % ROOMS_PER_ADDRESS === 0) s = await new Session(server).open();
      await s.event('Create', 'OnClick', { edRoom: roomName('ROOM ', i) });
    }
  }));
}

// Server CPU per first page, gzip accepted, in microseconds; and the bytes of one such page.
async function pageCpu(server, n) {
  let a = agent();
  const first = await request(server, a, 'GET', '/', null, { 'Accept-Encoding': 'gzip, deflate' });
  const before = cpuSeconds(server.pid);
  for (let i = 0; i < n; ++i) {
    if (i % 200 === 199) a = agent();
    await request(server, a, 'GET', '/', null, { 'Accept-Encoding': 'gzip, deflate' });
  }
  return { us: (cpuSeconds(server.pid) - before) * 1e6 / n, bytes: first.body.length, encoding: first.headers['content-encoding'] || 'none' };
}

// Creates measured from one page: with the one before them, all within its address's share.
const CREATES_MEASURED = ROOMS_PER_ADDRESS - 1;

async function eventCpu(server, n, makeEvent) {
  const session = await new Session(server).open();
  await makeEvent(session, -1);
  const before = cpuSeconds(server.pid);
  for (let i = 0; i < n; ++i) await makeEvent(session, i);
  return (cpuSeconds(server.pid) - before) * 1e6 / n;
}

const chromiumArgs = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  // Nothing leaves this machine; the HTTP cache stays on (request interception would turn it off).
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'];

async function withBrowser(job) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'page-targets-chromium-'));
  const context = await chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', headless: true, args: chromiumArgs });
  try {
    return await job(context);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// First contentful paint on a 1.6 Mbit/s line, fresh profile, in ms; the rooms all shown.
async function firstPaint(server, rooms) {
  return withBrowser(async (context) => {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 });
    await page.goto(server.url, { timeout: 300000, waitUntil: 'commit' });
    try {
      await page.waitForFunction(() => document.documentElement.dataset.ready === '1' &&
        performance.getEntriesByName('first-contentful-paint').length > 0, null, { timeout: 120000, polling: 250 });
    } catch (e) {
      const state = await page.evaluate(() => JSON.stringify({ ready: document.documentElement.dataset.ready,
        paints: performance.getEntriesByType('paint').map((p) => p.name), html: document.documentElement.outerHTML.slice(0, 300) }));
      throw new Error(`${server.label}: no first paint: ${state}`);
    }
    const shown = await page.locator('[data-name="lsRoomList"] [role="option"]').count();
    if (shown !== rooms) throw new Error(`${server.label}: ${shown} rooms shown, not ${rooms}`);
    return page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0].startTime);
  });
}

// Scripts and styles a second load in the same browser fetched whole again (200 from the server).
async function secondLoad(server) {
  return withBrowser(async (context) => {
    const first = await context.newPage();
    await first.goto(server.url);
    await first.waitForFunction(() => document.documentElement.dataset.ready === '1', null, { polling: 250 });
    const page = await context.newPage();
    const files = await recordScriptsAndStyles(context, page);
    await page.goto(server.url);
    await page.waitForFunction(() => document.documentElement.dataset.ready === '1', null, { polling: 250 });
    const fetched = files().filter((r) => !r.cached && r.status === 200);
    const statuses = files().map((r) => r.status);
    return { fetched: fetched.length, revalidated: statuses.filter((s) => s === 304).length };
  });
}

function row(what, before, after, unit = '') {
  const f = (v) => (typeof v === 'number' ? v.toFixed(v < 10 ? 3 : 1) : String(v));
  console.log(`${what.padEnd(64)} ${f(before).padStart(12)} ${f(after).padStart(12)} ${unit}`);
}

async function main() {
  const sides = [await startSide(oldBinary, 'before'), await startSide(newBinary, 'after')];
  try {
    console.log(`${''.padEnd(64)} ${'before'.padStart(12)} ${'after'.padStart(12)}`);
    const both = async (step) => { const out = []; for (const s of sides) out.push(await step(s)); return out; };
    const inTurn = async (step) => {
      const runs = [[], []];
      for (let r = 0; r < RUNS; ++r) for (let s = 0; s < 2; ++s) runs[s].push(await step(sides[s]));
      return runs;
    };
    const firstPaints = async () => {
      const paint0 = (await inTurn((s) => firstPaint(s, 10000))).map(median);
      row(`first paint, 10,000 rooms, 1.6 Mbit/s (median of ${RUNS})`, paint0[0], paint0[1], 'ms');
      row('  after / before (target <= 0.25)', 1, paint0[1] / paint0[0]);
    };

    if (eventsOnly) {
      // A Create and a tick alone, on servers of 5,000 rooms.
      await both((s) => fill(s, 0, 5000));
      let made = 0;
      const creates = (await inTurn((s) => eventCpu(s, CREATES_MEASURED, (session) => session.event('Create', 'OnClick', { edRoom: roomName(`E${made++} `, 0) })))).map(median);
      row(`Create, 5,000 rooms and more: server CPU (median of ${RUNS})`, creates[0], creates[1], 'us');
      row('  after / before (target <= 1.1)', 1, creates[1] / creates[0]);
      const ticks = (await inTurn((s) => eventCpu(s, PAGES * 10, (session) => session.event('UniTimer1', 'OnTimer')))).map(median);
      row(`tick, 5,000 rooms and more: server CPU (median of ${RUNS})`, ticks[0], ticks[1], 'us');
      row('  after / before (target <= 1.1)', 1, ticks[1] / ticks[0]);
      return;
    }
    if (paintOnly) {
      // On servers that have done nothing but take their 10,000 rooms.
      await both((s) => fill(s, 0, 10000));
      await firstPaints();
      return;
    }

    const empty = await inTurn((s) => pageCpu(s, PAGES * 3));
    row('first page, 0 rooms: bytes on the wire', empty[0][0].bytes, empty[1][0].bytes, `B (${empty[0][0].encoding} / ${empty[1][0].encoding})`);
    const empty0 = empty.map((runs) => median(runs.map((r) => r.us)));
    row(`first page, 0 rooms: server CPU (median of ${RUNS})`, empty0[0], empty0[1], 'us');
    row('  after / before (target <= 1.2)', 1, empty0[1] / empty0[0]);
    if (emptyOnly) return;

    const CREATES = CREATES_MEASURED;
    await both((s) => fill(s, 0, 10000 - RUNS * (CREATES + 1) - 100));
    let created = 0;
    const create = await inTurn((s) => eventCpu(s, CREATES, (session) => session.event('Create', 'OnClick', { edRoom: roomName(`C${created++} `, 0) })));
    const create0 = create.map(median);
    row('Create, 9,000 rooms and more: server CPU (median of 3)', create0[0], create0[1], 'us');
    row('  after / before (target <= 1.1)', 1, create0[1] / create0[0]);
    // Up to 10,000, the list's cap; a new page (a new address) when one has made its share.
    await both(async (s) => {
      let session = await new Session(s).open();
      for (let i = 0; ; ++i) {
        const answer = await session.event('Create', 'OnClick', { edRoom: roomName('LAST ', i) });
        const text = (answer.headers['content-encoding'] === 'gzip' ? zlib.gunzipSync(answer.body) : answer.body).toString();
        if (text.includes('Room list is full')) break;
        if (text.includes('Too many new rooms')) session = await new Session(s).open();
      }
    });


    await firstPaints();
    const full = await inTurn((s) => pageCpu(s, PAGES));
    const full0 = full.map((runs) => median(runs.map((r) => r.us)));
    row('first page, 10,000 rooms: bytes on the wire', full[0][0].bytes, full[1][0].bytes, `B (${full[0][0].encoding} / ${full[1][0].encoding})`);
    row('  after / before (target <= 0.05)', 1, full[1][0].bytes / full[0][0].bytes);
    row('first page, 10,000 rooms: server CPU (median of 3)', full0[0], full0[1], 'us');
    row('  ratio to 0 rooms (target <= 3)', full0[0] / empty0[0], full0[1] / empty0[1]);

    const tick = await inTurn((s) => eventCpu(s, PAGES * 10, (session) => session.event('UniTimer1', 'OnTimer')));
    const tick0 = tick.map(median);
    row('tick at 10,000 rooms: server CPU (median of 3)', tick0[0], tick0[1], 'us');
    row('  after / before (target <= 1.1)', 1, tick0[1] / tick0[0]);


    const second = await both(secondLoad);
    row('second load: scripts and styles fetched whole again', second[0].fetched, second[1].fetched);
    row('second load: answered 304', second[0].revalidated, second[1].revalidated);
  } finally {
    for (const s of sides) await s.stop();
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
