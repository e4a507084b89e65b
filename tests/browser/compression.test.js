// A big list arrives compressed and the browser decodes it; a second load keeps its scripts and
// styles (revalidated, not fetched again).
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, startBrowser, recordScriptsAndStyles } = require('./harness');

let server;

before(async () => {
  server = await startServer();
});

after(async () => {
  if (server) assert.deepEqual(await server.stop(), { code: 0, signal: null });
});

// A session of our own over HTTP, to fill the shared room list.
async function openSession() {
  const page = await (await fetch(server.url)).text();
  const session = { id: /"session":"([0-9a-f]+)"/.exec(page)[1], seq: 0 };
  session.create = async (name) => {
    const answer = await fetch(`${server.url}event`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ session: session.id, seq: ++session.seq, control: 'Create', event: 'OnClick', values: { edRoom: name } }),
    });
    assert.equal(answer.status, 200);
  };
  return session;
}

test('a page with a long list arrives in gzip and shows every room in order', async () => {
  // 90 rooms of 100 characters: far past the 1 KB below which nothing is compressed, and within the
  // new rooms one address may make in an hour.
  const names = Array.from({ length: 90 }, (_, i) => `ROOM ${i} `.padEnd(100, String.fromCharCode(65 + (i % 26))));
  const session = await openSession();
  for (const name of names) await session.create(name);

  const browser = await startBrowser();
  try {
    const page = await browser.context.newPage();
    const loaded = page.waitForResponse((r) => r.url() === server.url);
    await page.goto(server.url);
    const response = await loaded;
    const headers = await response.allHeaders();
    assert.equal(headers['content-encoding'], 'gzip');
    assert.equal(headers.vary, 'Accept-Encoding');
    await page.waitForFunction(() => document.documentElement.dataset.ready === '1');
    const shown = await page.locator('[data-name="lsRoomList"] [role="option"]').allTextContents();
    assert.deepEqual(shown, names);
  } finally {
    await browser.close();
  }
});

test('a second load in the same browser fetches no unchanged script or style again', async () => {
  const browser = await startBrowser({ cache: true });
  try {
    const load = async () => {
      const page = await browser.context.newPage();
      const files = await recordScriptsAndStyles(browser.context, page);
      await page.goto(server.url);
      await page.waitForFunction(() => document.documentElement.dataset.ready === '1');
      await page.close();
      return files();
    };
    const first = await load();
    const fetched = first.map((f) => f.path).sort();
    assert.ok(fetched.includes('/runtime/runtime.js') && fetched.includes('/runtime/runtime.css') && fetched.includes('/files/copy.js'), fetched.join(' '));
    assert.ok(first.every((f) => f.status === 200 && !f.cached), JSON.stringify(first));

    const second = await load();
    assert.deepEqual(second.map((f) => f.path).sort(), fetched);
    // Each one revalidated (304) or taken from the cache, none sent again.
    const sentAgain = second.filter((f) => !f.cached && f.status !== 304);
    assert.deepEqual(sentAgain, []);
  } finally {
    await browser.close();
  }
});
