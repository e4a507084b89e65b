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

    // The refused name is not sent again: the field is back to the text the server last took.
    assert.equal(await field(page, 'edRoom').inputValue(), '');
    // The same page goes on: its next Create is answered, with the name typed again.
    await field(page, 'edRoom').fill(name);
    await page.locator('button[data-name="Create"]').click();
    await page.waitForFunction((expected) =>
      document.querySelector('input[data-name="edRoomAddress"]').value.endsWith(expected), name.replace(/ /g, '+'));
    await settled(page);
    assert.equal(refused, 1);
    assert.equal(await page.getByRole('alertdialog').count(), 0);
    await page.close();
  });
}

// The server refuses every event that carries one name (as it refuses a text it cannot read):
// the page sends that name once, goes back to the text the server took last, and goes on.
test('a value the server refused is not sent again: one refusal, one dialog, and the list goes on', async () => {
  const page = await env.browser.newPage(env.server);
  const kept = `KEPT ${Math.random().toString(36).slice(2, 7)}`.toUpperCase();
  await field(page, 'edRoom').fill(kept);
  await page.locator('button[data-name="Create"]').click();
  await settled(page);

  const refusedName = 'REFUSED ' + kept;
  const carried = [];
  await page.route(EVENT, (route) => {
    const body = JSON.parse(route.request().postData());
    if (body.values.edRoom !== refusedName) return route.continue();
    carried.push(body.event);
    // The server takes the event's place from its address and refuses its body.
    return route.continue({ postData: '{"session":' });
  });
  await field(page, 'edRoom').fill(refusedName.toLowerCase());
  await page.locator('button[data-name="Create"]').click();
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor();
  assert.equal(await field(page, 'edRoom').inputValue(), kept);
  // The dialog stays open over the next ticks: none of them carries the refused name again.
  for (let ticks = 0; ticks < 2; ++ticks) {
    await page.waitForResponse((r) => r.url().includes('/event?') && JSON.parse(r.request().postData()).control === 'UniTimer1' && r.status() === 200,
      { timeout: 20000 });
  }
  assert.deepEqual(carried, ['OnClick']);
  assert.equal(await dialog.count(), 1);
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  await settled(page);
  assert.equal(await field(page, 'edRoom').inputValue(), kept);
  await page.close();
});

// Some clipboards and scripts leave half of a surrogate pair in a field. The browser sends it
// escaped; the server takes it as U+FFFD, as a browser does when it encodes such a text, so the
// event is not refused and the name does not come back with every tick.
test('a name holding half of a surrogate pair is taken with U+FFFD in its place, with no refusal', async () => {
  const page = await env.browser.newPage(env.server);
  const statuses = [];
  page.on('response', (response) => { if (response.url().includes('/event?')) statuses.push(response.status()); });
  const tail = Math.random().toString(36).slice(2, 7).toUpperCase();
  await page.evaluate((text) => {
    const edit = document.querySelector('input[data-name="edRoom"]');
    edit.focus();
    edit.value = text;
    edit.dispatchEvent(new Event('input', { bubbles: true }));
  }, `LONE \uD83D ${tail}`);
  await page.locator('button[data-name="Create"]').click();
  await page.waitForFunction((expected) =>
    document.querySelector('input[data-name="edRoomAddress"]').value.endsWith(expected), `LONE+%EF%BF%BD+${tail}`);
  const taken = `LONE \uFFFD ${tail}`;
  await page.locator('[data-name="lsRoomList"] [role="option"]', { hasText: taken }).waitFor();
  await settled(page);
  // A tick after it carries the list and no refusal either.
  await page.waitForResponse((r) => r.url().includes('/event?') && JSON.parse(r.request().postData()).control === 'UniTimer1',
    { timeout: 20000 });
  await settled(page);
  assert.equal(await page.getByRole('alertdialog').count(), 0);
  assert.ok(statuses.length >= 2 && statuses.every((status) => status === 200), `statuses ${statuses}`);
  await page.close();
});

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

test('a lost session leaves the call in its frame: nothing covers it or takes its focus, and Reload is a Tab away', async () => {
  const page = await env.browser.newPage(env.server);
  await field(page, 'edRoom').fill(`IN A CALL ${Math.random().toString(36).slice(2, 7)}`);
  await page.locator('button[data-name="Create"]').click();
  await settled(page);
  const frame = page.locator('[data-name="ChatRoom"] iframe');
  await page.frameLocator('[data-name="ChatRoom"] iframe').frameLocator('iframe[name="Jitsi"]').locator('text=conference stand-in').waitFor();
  await frame.focus();

  // The server no longer knows the page's session (as after a restart): the next tick gets 410.
  await page.route(EVENT, (route) => {
    const body = { ...JSON.parse(route.request().postData()), session: '0'.repeat(32) };
    const url = new URL(route.request().url());
    url.searchParams.set('session', body.session);
    route.continue({ url: url.href, postData: JSON.stringify(body) });
  });
  const notice = page.getByRole('alertdialog');
  await notice.waitFor({ timeout: 15000 });
  assert.match(await notice.innerText(), /Session ended[\s\S]*session has ended/);
  const atCentre = await page.evaluate(() => {
    const box = document.querySelector('[data-name="ChatRoom"]').getBoundingClientRect();
    const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    return [hit.classList.contains('t-htmlframe-page'), document.activeElement.classList.contains('t-htmlframe-page')];
  });
  assert.deepEqual(atCentre, [true, true], 'the frame at its own centre, and the focus still in it');
  assert.equal(await page.frameLocator('[data-name="ChatRoom"] iframe').frameLocator('iframe[name="Jitsi"]').locator('text=conference stand-in').count(), 1);

  // From the page, Tab reaches Reload, and Enter reloads.
  await page.locator('button[data-name="Close"]').focus();
  const reload = notice.getByRole('button', { name: 'Reload' });
  for (let presses = 0; !(await reload.evaluate((b) => b === document.activeElement)); ++presses) {
    assert.ok(presses < 20, 'Tab does not reach Reload');
    await page.keyboard.press('Tab');
  }
  await page.unroute(EVENT);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.documentElement.dataset.ready === '1' && !document.querySelector('.t-notice'));
  assert.equal(await page.locator('[data-name="ChatRoom"] iframe').count(), 0);
  await page.close();
});
