// The page for keyboard and screen reader users: axe-core finds no critical or serious fault in the
// page's main states, the room list follows the listbox pattern, and every control has a name.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { serverAndBrowser, settled } = require('./harness');

const env = serverAndBrowser({ viewport: { width: 810, height: 572 } });
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const field = (page, name) => page.locator(`input[data-name="${name}"]`);
const list = (page) => page.locator('[data-name="lsRoomList"]');
const options = (page) => list(page).locator('[role="option"]');
const unique = () => Math.random().toString(36).slice(2, 7).toUpperCase();

async function create(page, name) {
  await field(page, 'edRoom').fill(name);
  await page.locator('button[data-name="Create"]').click();
  await settled(page);
}

// The page's critical and serious violations, as "rule: element" lines. The frames' own pages are
// the conference service's, not this page's, so axe stays out of them.
async function seriousViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => (await window.axe.run(document, { iframes: false, resultTypes: ['violations'] })).violations);
  return violations.filter((v) => v.impact === 'critical' || v.impact === 'serious')
    .flatMap((v) => v.nodes.map((n) => `${v.id} (${v.impact}): ${n.target.join(' ')}`));
}

test('axe-core finds nothing critical or serious: fresh, joined with a room selected, a dialog open, the full-size QR view open', async () => {
  const page = await env.browser.newPage(env.server);
  assert.deepEqual(await seriousViolations(page), [], 'fresh');

  // A long name: its QR code is larger than its box, so it offers the full-size view.
  const name = 'ACCESSIBLE ' + 'R'.repeat(30) + ' ' + unique();
  await create(page, name);
  const item = options(page).filter({ hasText: name });
  await item.waitFor({ timeout: 60000 });
  await item.click();
  await settled(page);
  assert.equal(await item.getAttribute('aria-selected'), 'true');
  assert.deepEqual(await seriousViolations(page), [], 'joined, a room selected');

  await create(page, name);   // exists: Yes / No
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor();
  assert.deepEqual(await seriousViolations(page), [], 'a dialog open');
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  await settled(page);

  await page.locator('img[data-name="QrCodeImage"].t-scaled').click();
  await page.getByRole('dialog').waitFor();
  assert.deepEqual(await seriousViolations(page), [], 'the full-size QR view open');
  await page.close();
});

test('every control has a name, the frame names its room, and Tab goes in the order of the page', async () => {
  const page = await env.browser.newPage(env.server);
  assert.equal(await page.getByRole('listbox', { name: 'Rooms' }).count(), 1);
  assert.equal(await page.getByRole('button', { name: 'Telegram Orlanda', exact: true }).getAttribute('data-name'), 'btnTelegram');
  assert.equal(await page.getByRole('button', { name: /website/i }).getAttribute('data-name'), 'btnWebsite');
  // No tooltip comes with the website button's name.
  assert.equal(await page.locator('button[data-name="btnWebsite"]').evaluate((b) => b.title + b.parentNode.title), '');
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('[tabindex]')].filter((e) => e.tabIndex > 0).length), 0);

  // The controls Tab reaches from the room field, up to Close.
  const tabWalk = async () => {
    const order = [];
    await field(page, 'edRoom').focus();
    while (order.length < 12 && order[order.length - 1] !== 'Close') {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.dataset.name || document.activeElement.getAttribute('aria-label')));
    }
    return order;
  };
  assert.deepEqual(await tabWalk(), ['Create', 'edRoomAddress', 'BtnCopyConferenceaddress', 'Collapse', 'lsRoomList', 'btnTelegram', 'btnWebsite', 'Close']);

  // A long name's QR code is scaled down and takes the focus, where it is drawn: below the list,
  // before the link buttons.
  const name = 'TITLED ' + 'T'.repeat(30) + ' ' + unique();
  await create(page, name);
  await page.locator('img[data-name="QrCodeImage"].t-scaled').waitFor();
  assert.deepEqual(await tabWalk(), ['Create', 'edRoomAddress', 'BtnCopyConferenceaddress', 'Collapse', 'lsRoomList', 'QrCodeImage', 'btnTelegram', 'btnWebsite', 'Close']);
  assert.equal(await page.locator('[data-name="ChatRoom"] iframe').getAttribute('title'), 'Conference room ' + name);
  await page.close();
});

// Where the selected option lies: its index, whether it is inside the list's box, whether the list
// names it as its active option, and the address field (which a click on it fills with its name).
async function selection(page) {
  await settled(page);
  return list(page).evaluate((box) => {
    const items = [...box.querySelectorAll('[role="option"]')];
    const index = items.findIndex((o) => o.getAttribute('aria-selected') === 'true');
    const option = items[index];
    const outer = box.getBoundingClientRect();
    const r = option.getBoundingClientRect();
    return {
      index,
      // Within a pixel: a list scrolls by whole pixels and options are a fraction of a pixel high.
      inside: r.top >= outer.top - 1 && r.bottom <= outer.bottom + 1,
      active: box.getAttribute('aria-activedescendant') === option.id && document.getElementById(option.id) === option,
      text: option.textContent,
      address: document.querySelector('input[data-name="edRoomAddress"]').value,
      visible: Math.floor(box.clientHeight / r.height),
      count: items.length,
    };
  });
}

test('the room list by keys: each key moves the selection, keeps it in sight and fires the click', async () => {
  const page = await env.browser.newPage(env.server);
  const tag = unique();
  const names = Array.from({ length: 40 }, (_, i) => `KEYS ${tag} ${String(i).padStart(2, '0')}`);
  for (const name of names) await create(page, name);
  await options(page).filter({ hasText: names[names.length - 1] }).waitFor({ timeout: 60000 });
  await list(page).focus();

  const steps = [
    { key: 'ArrowDown', to: () => 0 },
    { key: 'End', to: (s) => s.count - 1 },
    { key: 'Home', to: () => 0 },
    { key: 'PageDown', to: (s, before) => [before.index + 2, before.index + s.visible] },
    { key: 'PageDown', to: (s, before) => [before.index + 2, before.index + s.visible] },
    { key: 'ArrowDown', to: (s, before) => before.index + 1 },
    { key: 'PageUp', to: (s, before) => [Math.max(0, before.index - s.visible), before.index - 2] },
    { key: 'ArrowUp', to: (s, before) => before.index - 1 },
    { key: 'End', to: (s) => s.count - 1 },
    { key: 'PageUp', to: (s, before) => [before.index - s.visible, before.index - 2] },
  ];
  let before = { index: -1 };
  for (const { key, to } of steps) {
    await page.keyboard.press(key);
    const now = await selection(page);
    const expected = to(now, before);
    if (Array.isArray(expected)) assert.ok(now.index >= expected[0] && now.index <= expected[1], `${key}: ${now.index} not in ${expected}`);
    else assert.equal(now.index, expected, key);
    assert.ok(now.inside, `${key}: option ${now.index} outside the list's box`);
    assert.ok(now.active, `${key}: not the active option`);
    assert.equal(now.address, now.text, `${key}: the click's handler did not run`);
    before = now;
  }
  await page.close();
});

// A page opened by a name other than localhost over plain HTTP (a LAN address) is not a secure
// context: Copy goes through the text area fallback, which takes the focus while it copies.
test('Copy on a page from a LAN address leaves the focus where it was', async () => {
  const page = await env.browser.context.newPage();
  const lan = `http://lan.test:${env.server.port}`;
  await page.route(`${lan}/**`, async (route) => {
    const response = await route.fetch({ url: route.request().url().replace(lan, env.server.url.replace(/\/$/, '')) });
    const headers = { ...response.headers() };
    delete headers['content-encoding'];
    delete headers['content-length'];
    await route.fulfill({ status: response.status(), headers, body: await response.body() });
  });
  await page.goto(lan + '/');
  await page.waitForFunction(() => document.documentElement.dataset.ready === '1');
  assert.equal(await page.evaluate(() => window.isSecureContext), false);
  await create(page, 'LAN ' + unique());
  const copy = page.locator('button[data-name="BtnCopyConferenceaddress"]');
  for (const press of [() => copy.click(), async () => { await copy.focus(); await page.keyboard.press('Enter'); }]) {
    await page.evaluate(() => { for (const t of document.querySelectorAll('[role="status"]')) t.remove(); });
    await press();
    await settled(page);
    await page.getByRole('status').filter({ hasText: 'Video Conference address copied' }).waitFor();
    assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'BtnCopyConferenceaddress');
  }
  await page.close();
});
