// The program's port as its command line sets it: what does not override the port leaves 8077, and a
// port that cannot be bound is said on stderr with a failing exit. The first tests do not need 8077
// free: the program shows the port it chose whether it gets it or not.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { serverBinary, launch } = require('./harness');

// Runs the program with `args` and a stand-in opener that records the start page address. Resolves
// once the program says it listens (`port`) or has exited (`code`); a program that does neither
// within a generous while is killed.
async function run(args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaly-port-'));
  const record = path.join(dir, 'opened.txt');
  // Written whole and then renamed, so a reader never sees half of it.
  fs.writeFileSync(path.join(dir, 'xdg-open'), `#!/bin/sh\nprintf '%s' "$1" > '${record}.part' && mv '${record}.part' '${record}'\n`, { mode: 0o755 });
  const { child, exited, port, code, stderr } =
    await launch(serverBinary, args, { ...process.env, PATH: `${dir}:${process.env.PATH}` });
  return {
    port,
    code,
    stderr,
    // The start page address; the opener runs in the background, so it may come after the program
    // has exited.
    async startPage() {
      for (const deadline = Date.now() + 60000; !fs.existsSync(record) && Date.now() < deadline;) {
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
      return fs.existsSync(record) ? fs.readFileSync(record, 'utf8') : '(never opened)';
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      const result = await exited;
      fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5 });
      return result;
    },
  };
}

function get(port, target) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: target, agent: false }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => { body += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, body }));
    }).on('error', reject);
  });
}

// The start page address names the port in use before the program binds it, so it tells the choice
// even when another process holds 8077; the program then either listens there or says that it
// cannot start there.
for (const args of [['/port=0'], ['/PORT=0'], ['/port=abc'], ['-port=9090'], ['/port=70000']]) {
  test(`${args.join(' ')} leaves the port at 8077`, async () => {
    const program = await run(args);
    try {
      assert.match(await program.startPage(), /^http:\/\/localhost:8077\?RefreshTime=\d{14}$/);
      if (program.port !== undefined) {
        assert.equal(program.port, 8077);
        const page = await get(8077, '/');
        assert.equal(page.status, 200);
        assert.match(page.body, /<title>Tessaly Video Conference<\/title>/);
      } else {
        assert.match(program.stderr(), /^The server could not start on port 8077: /m);
        assert.equal(program.code, 1);
      }
    } finally {
      const stopped = await program.stop();
      if (program.port !== undefined) assert.deepEqual(stopped, { code: 0, signal: null });
    }
  });
}

test('a port another process holds: the program says so on stderr and exits 1', async () => {
  const holder = net.createServer();
  await new Promise((resolve) => holder.listen(0, resolve));
  const { port } = holder.address();
  try {
    const program = await run([`/port=${port}`]);
    assert.match(await program.startPage(), new RegExp(`^http://localhost:${port}\\?RefreshTime=\\d{14}$`));
    await program.stop();
    assert.equal(program.code, 1);
    assert.match(program.stderr(), new RegExp(`^The server could not start on port ${port}: Address already in use$`, 'm'));
    assert.doesNotMatch(program.stderr(), /Listening/);
  } finally {
    await new Promise((resolve) => holder.close(resolve));
  }
});
