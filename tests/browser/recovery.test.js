// A page whose event the server refuses says so, offers a reload, and goes on working; a page that
// lost its place in the event order says so and stops.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { serverAndBrowser, settled } = require('./harness');

const env = serverAndBrowser();

const EVENT = '**/event?*';
const field = (page, name) => page.locator(`input[data-name="${name}"]`);
const isCreate = (request) => JSON.parse(request.postData()).control === 'Create';

// Each way the server can refuse an event's body: the answer it gives, and what the route sends.
const refusals = [
  { what: 'a body over the size limit', status: 413, body: () => 'x'.repeat(70 * 1024) },
  { what: 'a body that is not JSON', status: 400, body: () => '{"session":' },
  { what: 'a body whose number is not the address\'s', status: 400,
    body: (sent) => JSON.stringify(Object.assign(JSON.parse(sent), { seq: JSON.parse(sent).seq + 1 })) },
];

for (const refusal of refusals) {
  test(`a page recovers from a refused event: ${refusal.what}`, async () => {
    const page = await env.browser.newPage(env.server);
    const statuses = [];
    page.on('response', (response) => { if (response.url().includes('/event?')) statuses.push(response.status()); });
    let refused = 0;
    await page.route(EVENT, (route) => {
      if (refused > 0 || !isCreate(route.request())) return route.continue();
      refused++;
      return route.continue({ postData: refusal.body(route.request().postData()) });
    });
    const name = `RECOVER ${refusal.status} ${Math.random().toString(36).slice(2, 7)}`.toUpperCase();
    await field(page, 'edRoom').fill(name);
    await page.locator('button[data-name="Create"]').click();

    const dialog = page.getByRole('alertdialog');
    await dialog.waitFor();
    assert.match(await dialog.innerText(), /could not take your last action/);
    assert.ok(statuses.includes(refusal.status), `statuses ${statuses}`);
    await dialog.getByRole('button', { name: 'Reload' }).waitFor();
    await dialog.getByRole('button', { name: 'OK' }).click();
    await settled(page);

    // The same page goes on: its next Create is answered, with the name the refused event carried.
    await page.locator('button[data-name="Create"]').click();
    await page.waitForFunction((expected) =>
      document.querySelector('input[data-name="edRoomAddress"]').value.endsWith(expected), name.replace(/ /g, '+'));
    await settled(page);
    assert.equal(refused, 1);
    assert.equal(await page.getByRole('alertdialog').count(), 0);
    await page.close();
  });
}

test('a page that lost its place in the event order says so and offers only a reload', async () => {
  const page = await env.browser.newPage(env.server);
  let forged = false;
  await page.route(EVENT, (route) => {
    if (forged || !isCreate(route.request())) return route.continue();
    forged = true;
    // Far ahead of the server's count: the server cannot wait for the ones in between.
    const url = new URL(route.request().url());
    const seq = Number(url.searchParams.get('seq')) + 100;
    url.searchParams.set('seq', String(seq));
    const body = Object.assign(JSON.parse(route.request().postData()), { seq });
    return route.continue({ url: url.href, postData: JSON.stringify(body) });
  });
  await field(page, 'edRoom').fill('OUT OF STEP');
  await page.locator('button[data-name="Create"]').click();
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor();
  assert.match(await dialog.innerText(), /lost its place/);
  assert.deepEqual(await dialog.getByRole('button').allInnerTexts(), ['Reload']);
  // The dead page sends nothing more.
  let sent = 0;
  page.on('request', (request) => { if (request.url().includes('/event')) sent++; });
  await page.locator('button[data-name="Create"]').dispatchEvent('click');
  await dialog.getByRole('button', { name: 'Reload' }).click();
  await page.waitForFunction(() => document.documentElement.dataset.ready === '1');
  assert.equal(sent, 0);
  await page.close();
});
