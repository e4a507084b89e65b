// Creating, joining and sharing rooms, as a person does it in Chromium.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, startBrowser, settled, readQrCodes } = require('./harness');

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await startBrowser();
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url.replace(/\/$/, '') });
});

after(async () => {
  if (browser) await browser.close();
  // A clean stop after all of it: exit code 0 (a sanitizer build would report leaks here).
  if (server) assert.deepEqual(await server.stop(), { code: 0, signal: null });
});

const FRAME_PAGE = (address) =>
  '<html><head><meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1"></head><body><iframe' +
  ` src="${address}" style="border:0px #ffffff none;"name="Jitsi" scrolling="no" frameborder="0" marginheight="0px"` +
  ' marginwidth="0px" height="100%" width="100%" allowfullscreen allow=\'camera; microphone\'></iframe></body></html>';

// The frame holds the application's conference page, and the conference inside it fills the frame.
async function assertConference(page, address) {
  const frame = page.locator('[data-name="ChatRoom"] iframe');
  const srcdoc = await frame.getAttribute('srcdoc');
  assert.ok(srcdoc.endsWith(FRAME_PAGE(address)), srcdoc);
  const conference = page.frameLocator('[data-name="ChatRoom"] iframe').locator('iframe[name="Jitsi"]');
  await conference.waitFor();
  const outer = await page.locator('[data-name="ChatRoom"]').boundingBox();
  const inner = await conference.boundingBox();
  assert.ok(Math.abs(inner.width - outer.width) <= 2 && Math.abs(inner.height - outer.height) <= 2,
    `conference ${JSON.stringify(inner)} in frame ${JSON.stringify(outer)}`);
}

async function openPage() {
  const page = await browser.newPage(server);
  const alerts = [];
  page.on('dialog', (d) => { alerts.push(d.message()); d.dismiss(); });
  page.alerts = alerts;
  return page;
}

const field = (page, name) => page.locator(`input[data-name="${name}"]`);
const button = (page, name) => page.locator(`button[data-name="${name}"]`);
const options = (page) => page.locator('[data-name="lsRoomList"] [role="option"]');

async function create(page, name) {
  await field(page, 'edRoom').fill(name);
  await button(page, 'Create').click();
  await settled(page);
}

// A room reaches the other sessions with their next tick; the wait is for that, not for a time.
async function waitForRoom(page, name) {
  await page.locator('[data-name="lsRoomList"] [role="option"]', { hasText: name }).first().waitFor({ timeout: 60000 });
}

// Records the answers to the page's events with the event each answers, in the order they arrive;
// `until(test)` waits until the answers so far pass the test.
function recordAnswers(page) {
  const answers = [];
  const waiting = [];
  page.on('response', async (response) => {
    if (new URL(response.url()).pathname !== '/event') return;
    const sent = JSON.parse(response.request().postData() || '{}');
    answers.push({ event: sent.event, text: await response.text() });
    for (const w of waiting.splice(0)) if (w.test(answers)) w.resolve(); else waiting.push(w);
  });
  answers.until = (test) => (test(answers) ? Promise.resolve() : new Promise((resolve) => waiting.push({ test, resolve })));
  return answers;
}

async function toastTexts(page) {
  return page.getByRole('status').allInnerTexts();
}

test('create joins a new room: frame, address and the QR image that zbar reads', async () => {
  const page = await openPage();
  await create(page, 'room a');
  const address = 'https://meet.jit.si/ROOM+A';
  assert.equal(await field(page, 'edRoom').inputValue(), 'ROOM A');
  assert.equal(await field(page, 'edRoomAddress').inputValue(), address);
  await assertConference(page, address);
  await page.frameLocator('[data-name="ChatRoom"] iframe').frameLocator('iframe[name="Jitsi"]').locator('text=conference stand-in').waitFor();
  assert.ok(browser.outside.includes(address));

  const image = page.locator('img[data-name="QrCodeImage"]');
  await page.waitForFunction(() => {
    const img = document.querySelector('img[data-name="QrCodeImage"]');
    return img && img.complete && img.naturalWidth > 0;
  });
  assert.deepEqual(await image.evaluate((img) => [img.naturalWidth, img.naturalHeight]), [99, 99]);
  const bytes = await image.evaluate(async (img) => {
    const data = new Uint8Array(await (await fetch(img.src)).arrayBuffer());
    return Array.from(data);
  });
  assert.deepEqual(readQrCodes(Buffer.from(bytes)), [await field(page, 'edRoomAddress').inputValue()]);
  await page.close();
});

test('joining a room logs no console warning', async () => {
  const page = await openPage();
  const warnings = [];
  page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
  await create(page, 'quiet room');
  await assertConference(page, 'https://meet.jit.si/QUIET+ROOM');
  await page.frameLocator('[data-name="ChatRoom"] iframe').frameLocator('iframe[name="Jitsi"]').locator('text=conference stand-in').waitFor();
  assert.deepEqual(warnings, []);
  await page.close();
});

test('a name of 150 characters is held to 100, in the field and in every list', async () => {
  const page = await openPage();
  const other = await openPage();
  await create(page, 'l'.repeat(150));
  const name = 'L'.repeat(100);
  assert.equal(await field(page, 'edRoom').inputValue(), name);
  assert.equal(await field(page, 'edRoomAddress').inputValue(), `https://meet.jit.si/${name}`);
  await waitForRoom(other, name);
  assert.deepEqual(await options(other).filter({ hasText: 'LLLL' }).allInnerTexts(), [name]);
  await page.close();
  await other.close();
});

test('a blank name gets the toast and the focus, and nothing else', async () => {
  const page = await openPage();
  for (const name of ['', '   ']) {
    await create(page, name);
    assert.ok((await toastTexts(page)).includes('Define a room name'));
    assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'edRoom');
    assert.equal(await page.getByRole('alertdialog').count(), 0);
    assert.equal(await field(page, 'edRoomAddress').inputValue(), '');
  }
  await page.close();
});

test('a second session sees the new room with a tick of its 5 s timer, and its selection survives the ticks', async () => {
  const first = await openPage();
  const second = await openPage();
  const answers = recordAnswers(second);
  assert.equal(await second.evaluate(() =>
    JSON.parse(document.getElementById('tessaly-boot').textContent).form.controls.find((c) => c.name === 'UniTimer1').props.interval), 5000);
  await create(first, 'shared one');
  await waitForRoom(second, 'SHARED ONE');
  // It came with the answer to a tick.
  await answers.until((all) => all.some((a) => a.text.includes('SHARED ONE')));
  assert.equal(answers.find((a) => a.text.includes('SHARED ONE')).event, 'OnTimer');
  const item = options(second).filter({ hasText: 'SHARED ONE' });
  await item.click();
  await settled(second);
  assert.equal(await field(second, 'edRoomAddress').inputValue(), 'SHARED ONE');
  await create(first, 'shared two');
  await waitForRoom(second, 'SHARED TWO');
  const ticks = (all) => all.filter((a) => a.event === 'OnTimer').length;
  const seen = ticks(answers);
  await answers.until((all) => ticks(all) >= seen + 2);
  assert.equal(await item.getAttribute('aria-selected'), 'true');
  assert.equal(await second.locator('[role="option"][aria-selected="true"]').count(), 1);
  await first.close();
  await second.close();
});

test('an existing room: No changes nothing, Yes joins it', async () => {
  const first = await openPage();
  await create(first, 'taken');
  const second = await openPage();
  await waitForRoom(second, 'TAKEN');
  await create(second, 'taken');
  let dialog = second.getByRole('alertdialog');
  assert.match(await dialog.innerText(), /Room already exists\. Join \?/);
  await dialog.getByRole('button', { name: 'No' }).click();
  await settled(second);
  assert.equal(await second.locator('[data-name="ChatRoom"] iframe').count(), 0);
  assert.equal(await field(second, 'edRoomAddress').inputValue(), '');
  await button(second, 'Create').click();
  dialog = second.getByRole('alertdialog');
  await dialog.getByRole('button', { name: 'Yes' }).click();
  await settled(second);
  assert.equal(await field(second, 'edRoomAddress').inputValue(), 'https://meet.jit.si/TAKEN');
  await first.close();
  await second.close();
});

test('the room you are in: message box NAME-NAME and the toast with its acute accent', async () => {
  const page = await openPage();
  await create(page, 'here');
  await waitForRoom(page, 'HERE');
  await button(page, 'Create').click();
  await page.getByRole('alertdialog').getByRole('button', { name: 'Yes' }).click();
  const box = page.getByRole('alertdialog');
  await box.waitFor();
  assert.equal(await box.locator('.t-dialog-text').textContent(), 'HERE-HERE');
  assert.equal(await box.locator('.t-dialog-title').textContent(), 'Tessaly Video Conference');
  assert.ok((await toastTexts(page)).includes('You\u00B4re already at this room homie !'));
  await box.getByRole('button', { name: 'OK' }).click();
  assert.equal(await field(page, 'edRoomAddress').inputValue(), 'https://meet.jit.si/HERE');
  await page.close();
});

test('double-click asks with its two blanks, shows the encoded name alone; No keeps, Yes joins', async () => {
  const maker = await openPage();
  await create(maker, 'são paulo');
  const page = await openPage();
  await waitForRoom(page, 'SÃO PAULO');
  const item = options(page).filter({ hasText: 'SÃO PAULO' });
  await item.dblclick();
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor();
  assert.equal(await dialog.locator('.t-dialog-text').textContent(), 'Hi,  do you really want to change rooms ?');
  await settled(page);
  assert.equal(await field(page, 'edRoomAddress').inputValue(), 'S%C3%83O+PAULO');
  await dialog.getByRole('button', { name: 'No' }).click();
  await settled(page);
  assert.equal(await field(page, 'edRoomAddress').inputValue(), 'S%C3%83O+PAULO');
  assert.equal(await page.locator('[data-name="ChatRoom"] iframe').count(), 0);
  await item.dblclick();
  await page.getByRole('alertdialog').getByRole('button', { name: 'Yes' }).click();
  await settled(page);
  assert.equal(await field(page, 'edRoomAddress').inputValue(), 'https://meet.jit.si/S%C3%83O+PAULO');
  await assertConference(page, 'https://meet.jit.si/S%C3%83O+PAULO');
  await maker.close();
  await page.close();
});

test('a room named like markup shows as those characters in every session', async () => {
  const name = '<IMG SRC=X ONERROR=ALERT(1)>';
  const first = await openPage();
  const second = await openPage();
  await create(first, name.toLowerCase());
  for (const page of [first, second]) {
    await waitForRoom(page, name);
    assert.equal(await page.locator('[data-name="lsRoomList"] img').count(), 0);
    const item = options(page).filter({ hasText: name });
    await item.click();
    await settled(page);
    assert.equal(await field(page, 'edRoomAddress').inputValue(), name);
  }
  await create(second, name);  // exists: the confirmation shows the text as text
  await second.getByRole('alertdialog').getByRole('button', { name: 'No' }).click();
  assert.deepEqual([...first.alerts, ...second.alerts], []);
  await first.close();
  await second.close();
});

test('Copy: the empty case, then the address on the clipboard, an apostrophe included', async () => {
  const page = await openPage();
  await button(page, 'BtnCopyConferenceaddress').click();
  await settled(page);
  assert.ok((await toastTexts(page)).includes('Select a Conference room address ou create a new room.'));
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'edRoom');

  for (const [name, address] of [['copy me', 'https://meet.jit.si/COPY+ME'], ["it's @home", "https://meet.jit.si/IT'S+@HOME"]]) {
    await create(page, name);
    await button(page, 'BtnCopyConferenceaddress').click();
    await settled(page);
    assert.ok((await toastTexts(page)).includes('Video Conference address copied to Clipboard. Send it to your guests'));
    await page.waitForFunction((expected) => navigator.clipboard.readText().then((t) => t === expected), address, { timeout: 5000 });
  }
  assert.deepEqual(page.alerts, []);
  await page.close();
});

test('each link button opens one window', async () => {
  const page = await openPage();
  // Every window the page opens is counted as it is asked for, so one answer's script is judged
  // once it has run, with no wait for windows that might still come.
  await page.evaluate(() => {
    const open = window.open;
    window.openedByPage = [];
    window.open = (...args) => { window.openedByPage.push(args[0]); return open.apply(window, args); };
  });
  for (const [name, host] of [['btnTelegram', 'telegram.example.com'], ['btnWebsite', 'www.example.com']]) {
    const windowOpened = browser.context.waitForEvent('page');
    await page.evaluate(() => { window.openedByPage = []; });
    await button(page, name).click();
    await settled(page);
    const asked = await page.evaluate(() => window.openedByPage);
    assert.equal(asked.length, 1, name);
    assert.equal(new URL(asked[0]).hostname, host);
    const opened = await windowOpened;
    await opened.waitForLoadState('commit').catch(() => {});
    assert.ok(browser.outside.some((url) => new URL(url).hostname === host), host);
    await opened.close();
  }
  await page.close();
});
