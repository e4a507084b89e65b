// What sessions make the server hold, on server builds side by side in one run:
//   node bench/web/memory_targets.js BUILD_A BUILD_B ...
// qr:     1,000 sessions, each joined to a room of its own with a name of 100 CJK characters, each
//         fetching its QR picture: the server's growth in resident memory.
// append: 200 sessions opened on an empty list tick once after 5,000 rooms were made (asked without
//         gzip): the growth per session once every answer is in.
// With --stop: 100,000 pages open, the time from SIGTERM to the server's exit.
// [--rounds=N] runs every build N times in turn and reports medians and ratios to the first build.
// New rooms come from several loopback addresses, each within its hourly share of 100.
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const { startServer } = require('../../tests/browser/harness');

function request(port, source, method, target, body) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: target, localAddress: source, agent: false,
      headers: body ? { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) } : {} }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks).toString('utf8') }));
    });
    req.on('error', reject);
    if (body) req.write(body);
    req.end();
  });
}

class Page {
  constructor(port, source) { this.port = port; this.source = source; this.seq = 0; }
  async open() {
    const page = await request(this.port, this.source, 'GET', '/');
    this.session = /"session":"([0-9a-f]{32})"/.exec(page.body)[1];
    return this;
  }
  async event(control, event, values = {}) {
    const seq = ++this.seq;
    const body = JSON.stringify({ session: this.session, seq, control, event, values });
    const answer = await request(this.port, this.source, 'POST', `/event?session=${this.session}&seq=${seq}`, body);
    if (answer.status !== 200) throw new Error(`event answered ${answer.status}`);
    return answer.body;
  }
}

function cjkName(n) {
  let name = '';
  for (let i = 0; i < 100; ++i) name += String.fromCharCode(0x4e00 + ((n * 100 + i) % 0x5000));
  return name;
}

// A name of 33 CJK characters (about 100 bytes of the list's answer), the first one telling it apart.
function listName(n) {
  return String.fromCharCode(0x4e00 + n) + cjkName(0).slice(0, 32);
}

// The server's user and system time so far, in seconds.
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime, stime in clock ticks
}

function residentKb(pid) {
  const line = fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:'));
  return Number(line.split(/\s+/)[1]);
}

async function inBatches(count, width, work) {
  for (let i = 0; i < count; i += width) {
    const batch = [];
    for (let j = i; j < Math.min(count, i + width); ++j) batch.push(work(j));
    await Promise.all(batch);
  }
}

async function qrTarget(binary) {
  const server = await startServer([], binary);
  await (await new Page(server.port, '127.0.0.1').open()).event('UniTimer1', 'OnTimer');
  const before = residentKb(server.pid);
  const cpuBefore = cpuSeconds(server.pid);
  await inBatches(1000, 16, async (i) => {
    const page = await new Page(server.port, `127.0.1.${1 + Math.floor(i / 100)}`).open();
    const answer = JSON.parse(await page.event('Create', 'OnClick', { edRoom: cjkName(i) }));
    const set = answer.changes.find((c) => c.control === 'QrCodeImage' && c.props && c.props.src);
    const image = await request(server.port, page.source, 'GET', set.props.src);
    if (image.status !== 200) throw new Error(`image answered ${image.status}`);
  });
  const after = residentKb(server.pid);
  const cpu = (cpuSeconds(server.pid) - cpuBefore) / 1000;
  await server.stop();
  return { growthMiB: (after - before) / 1024, cpu };
}

async function appendTarget(binary) {
  const server = await startServer([], binary);
  const pages = [];
  await inBatches(200, 16, async (i) => { pages[i] = await new Page(server.port, '127.0.2.1').open(); });
  await inBatches(200, 16, (i) => pages[i].event('UniTimer1', 'OnTimer'));
  await inBatches(50, 10, async (a) => {
    const creator = await new Page(server.port, `127.0.3.${1 + a}`).open();
    for (let r = 0; r < 100; ++r) await creator.event('Create', 'OnClick', { edRoom: listName(a * 100 + r) });
  });
  const before = residentKb(server.pid);
  let bytes = 0;
  const cpuBefore = cpuSeconds(server.pid);
  await inBatches(200, 16, async (i) => {
    const answer = await pages[i].event('UniTimer1', 'OnTimer');
    bytes += Buffer.byteLength(answer);
  });
  const tickCpu = (cpuSeconds(server.pid) - cpuBefore) / 200;
  const after = residentKb(server.pid);
  await server.stop();
  return { perSessionKb: (after - before) / 200, answerKb: bytes / 200 / 1024, tickCpu };
}

module.exports = { Page, cjkName };

// 100,000 pages open (2,000 from each of 50 addresses): how long the server takes from SIGTERM to
// its exit.
async function stopTarget(binary) {
  const server = await startServer([], binary);
  let opened = 0;
  await inBatches(100000, 64, async (i) => {
    const page = await request(server.port, `127.0.4.${1 + Math.floor(i / 2000)}`, 'GET', '/');
    if (page.status === 200) ++opened;
  });
  const started = process.hrtime.bigint();
  await server.stop();
  return { seconds: Number(process.hrtime.bigint() - started) / 1e9, opened };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Each build in turn, rounds times; the medians, and each build's ratio to the first.
async function main() {
  const builds = process.argv.slice(2).filter((a) => !a.startsWith('--'));
  const rounds = Number((process.argv.find((a) => a.startsWith('--rounds=')) || '--rounds=3').split('=')[1]);
  if (process.argv.includes('--stop')) {
    const times = builds.map(() => []);
    for (let r = 0; r < rounds; ++r)
      for (let b = 0; b < builds.length; ++b) {
        const stop = await stopTarget(builds[b]);
        if (stop.opened !== 100000) throw new Error(`${builds[b]}: ${stop.opened} pages opened`);
        times[b].push(stop.seconds);
      }
    builds.forEach((binary, b) => console.log(`${binary}: stop with 100,000 sessions ${median(times[b]).toFixed(2)} s ` +
      `(median of ${rounds}: ${times[b].map((t) => t.toFixed(2)).join(', ')}; x${(median(times[b]) / median(times[0])).toFixed(2)})`));
    return;
  }
  const results = builds.map(() => ({ qrMiB: [], qrCpu: [], keptKb: [], answerKb: [], tickCpu: [] }));
  for (let r = 0; r < rounds; ++r)
    for (let b = 0; b < builds.length; ++b) {
      const qr = await qrTarget(builds[b]);
      const append = await appendTarget(builds[b]);
      results[b].qrMiB.push(qr.growthMiB);
      results[b].qrCpu.push(qr.cpu * 1000);
      results[b].keptKb.push(append.perSessionKb);
      results[b].answerKb.push(append.answerKb);
      results[b].tickCpu.push(append.tickCpu * 1000);
    }
  const first = results[0];
  builds.forEach((binary, b) => {
    const m = (key) => median(results[b][key]);
    const ratio = (key) => (m(key) / median(first[key])).toFixed(2);
    console.log(`${binary} (medians of ${rounds})\n` +
      `  qr: 1,000 sessions grow the server by ${m('qrMiB').toFixed(1)} MiB; server CPU ${m('qrCpu').toFixed(2)} ms a Create ` +
      `and its picture (x${ratio('qrCpu')})\n` +
      `  append: ${m('keptKb').toFixed(1)} KiB a session kept after answers of ${m('answerKb').toFixed(0)} KiB; ` +
      `server CPU ${m('tickCpu').toFixed(2)} ms a tick carrying the list (x${ratio('tickCpu')})`);
  });
}

if (require.main === module) main().catch((e) => { console.error(e); process.exit(1); });
