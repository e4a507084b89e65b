// The room page as a person sees it: start page, title, layout, fields, tab order, the connection
// texts, the end of a session, and a clean stop.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, startBrowser, settled } = require('./harness');

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await startBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

async function box(page, name) {
  return page.locator(`[data-name="${name}"]`).boundingBox();
}

test('the start page goes to the opener with the port and fourteen digits', () => {
  const addresses = server.openedAddresses();
  assert.equal(addresses.length, 1);
  assert.match(addresses[0], new RegExp(`^http://localhost:${server.port}\\?RefreshTime=\\d{14}$`));
});

test('two sessions each show the titled page with its layout', async () => {
  const pages = [await browser.newPage(server), await browser.newPage(server)];
  for (const page of pages) {
    await page.setViewportSize({ width: 1000, height: 700 });
    assert.equal(await page.title(), 'Tessaly Video Conference');
    const room = page.locator('input[data-name="edRoom"]');
    const address = page.locator('input[data-name="edRoomAddress"]');
    assert.equal(await room.getAttribute('placeholder'), 'Room Name');
    assert.equal(await address.getAttribute('placeholder'), 'Your room address - Davuraz');
    assert.equal(await address.inputValue(), '');
    assert.equal(await address.evaluate((e) => e.readOnly), true);
    assert.equal(await address.evaluate((e) => getComputedStyle(e.parentNode).backgroundColor), 'rgb(192, 192, 192)');
    assert.equal(await page.locator('button[data-name="Create"]').innerText(), 'Create');
    assert.equal(await page.locator('button[data-name="BtnCopyConferenceaddress"]').innerText(), 'Copy');
    assert.equal(await page.locator('button[data-name="Close"]').innerText(), 'Close');
    assert.equal(await page.locator('[role="listbox"][data-name="lsRoomList"] [role="option"]').count(), 0);
    assert.equal(await page.locator('[data-name="UniPanel1"] .t-title-text').innerText(), 'Rooms');
    assert.equal(await page.locator('img[data-name="QrCodeImage"]').isVisible(), false);
    assert.equal(await page.locator('[data-name="ChatRoom"] iframe').count(), 0);

    // The strips span the width, the room column keeps 154 pixels at the right, the frame the rest.
    const top = await box(page, 'UniSimplePanel1');
    const bottom = await box(page, 'UniContainerPanel1');
    const rooms = await box(page, 'UniPanel1');
    const frame = await box(page, 'ChatRoom');
    assert.deepEqual([top.x, top.y, top.width, top.height], [0, 0, 1000, 49]);
    assert.deepEqual([bottom.x, bottom.y, bottom.width, bottom.height], [0, 700 - 27, 1000, 27]);
    assert.deepEqual([rooms.x, rooms.y, rooms.width, rooms.height], [1000 - 154, 49, 154, 700 - 49 - 27]);
    assert.deepEqual([frame.x, frame.y, frame.width, frame.height], [0, 49, 1000 - 154, 700 - 49 - 27]);
    const qr = await box(page, 'UniContainerPanel3');
    assert.equal(Math.round(qr.y + qr.height), Math.round(rooms.y + rooms.height) - 1);
    assert.equal(qr.height, 111);
    const field = await box(page, 'edRoom');
    assert.deepEqual([field.x - top.x - 1, field.y - top.y - 1, field.width, field.height], [24, 12, 145, 22]);
    const close = await box(page, 'Close');
    assert.equal(Math.round(close.x + close.width), 1000);
    assert.equal(close.width, 75);
  }
  for (const page of pages) await page.close();
});

test('icons, hints, upper case and tab order', async () => {
  const page = await browser.newPage(server);
  const telegram = page.locator('button[data-name="btnTelegram"]');
  const icons = await page.locator('[data-name="UniContainerPanel2"] img').evaluateAll((imgs) =>
    imgs.map((img) => [img.complete, img.naturalWidth, img.naturalHeight]));
  assert.deepEqual(icons, [[true, 16, 16], [true, 16, 16]]);
  assert.equal(await telegram.evaluate((b) => b.parentNode.title), 'Telegram Orlanda');
  assert.equal(await page.locator('button[data-name="btnWebsite"]').evaluate((b) => b.parentNode.title), '');

  const room = page.locator('input[data-name="edRoom"]');
  await room.click();
  await page.keyboard.type('my room');
  assert.equal(await room.inputValue(), 'MY ROOM');
  const order = [];
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.dataset.name));
  }
  assert.deepEqual(order, ['Create', 'edRoomAddress', 'BtnCopyConferenceaddress']);

  // The room column folds away to the right and comes back.
  const rooms = page.locator('[data-name="UniPanel1"]');
  await rooms.locator('.t-fold').click();
  assert.ok((await rooms.boundingBox()).width < 40);
  assert.equal(await page.locator('[data-name="lsRoomList"]').isVisible(), false);
  const frameWide = await box(page, 'ChatRoom');
  await rooms.locator('.t-fold').click();
  assert.equal((await rooms.boundingBox()).width, 154);
  assert.ok(frameWide.width > (await box(page, 'ChatRoom')).width);
  await page.close();
});

test('a failed request shows the connection texts while it is retried', async () => {
  const page = await browser.newPage(server);
  let failures = 0;
  await page.route('**/event?*', (route) => (failures++ < 2 ? route.abort('connectionreset') : route.continue()));
  const banner = page.locator('[role="alert"].t-connection');
  await banner.waitFor({ timeout: 8000 });
  assert.match(await banner.innerText(), /Connection Error\s+Retrying\.\.\./);
  await banner.waitFor({ state: 'detached', timeout: 10000 });
  await settled(page);
  assert.ok(failures >= 3);
  await page.close();
});

test('an unknown session gets a short answer and the page offers a reload', async () => {
  const page = await browser.newPage(server);
  await page.route('**/event?*', (route) => {
    const body = JSON.parse(route.request().postData());
    body.session = '0'.repeat(32);
    const url = new URL(route.request().url());
    url.searchParams.set('session', body.session);
    route.continue({ url: url.href, postData: JSON.stringify(body) });
  });
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor({ timeout: 8000 });
  assert.match(await dialog.innerText(), /session has ended/);
  await page.unroute('**/event?*');
  await dialog.getByRole('button', { name: 'Reload' }).click();
  await page.waitForFunction(() => document.documentElement.dataset.ready === '1');
  assert.equal(await page.title(), 'Tessaly Video Conference');
  await page.close();
});

test('Close ends the session with the terminate page', async () => {
  const page = await browser.newPage(server);
  await page.locator('button[data-name="Close"]').click();
  await page.waitForFunction(() => document.body && document.body.innerText.includes('Web session terminated.'));
  assert.match(await page.locator('body').innerText(), /MEU APP/);
  await page.close();
});

test('SIGTERM stops the server cleanly', async () => {
  await browser.close();
  browser = null;
  const result = await server.stop();
  server = null;
  assert.deepEqual(result, { code: 0, signal: null });
});
