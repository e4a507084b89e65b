// Dialogs as a keyboard user meets them: the focus goes to the first button and stays inside,
// Escape answers as No (or as the only button), and the focus comes back where it was.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { serverAndBrowser, settled } = require('./harness');

const env = serverAndBrowser();
const newPage = () => env.browser.newPage(env.server);

const field = (page, name) => page.locator(`input[data-name="${name}"]`);
const focused = (page) => page.evaluate(() => document.activeElement.dataset.name || document.activeElement.textContent);

// Types the name and presses Create from the keyboard: Tab from the field, then Enter.
async function createByKeyboard(page, name) {
  await field(page, 'edRoom').fill(name);
  await field(page, 'edRoom').focus();
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'Create');
  await page.keyboard.press('Enter');
  await settled(page);
}

test('Tab and Shift+Tab go round the buttons of the dialog and never behind it', async () => {
  const page = await newPage();
  await createByKeyboard(page, 'round');
  await createByKeyboard(page, 'round');   // exists: Yes / No
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor();
  assert.equal(await focused(page), 'Yes');
  const walk = [];
  for (const key of ['Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab']) {
    await page.keyboard.press(key);
    walk.push(await focused(page));
  }
  assert.deepEqual(walk, ['No', 'Yes', 'No', 'Yes', 'No', 'Yes']);
  await page.close();
});

test('Escape on Yes / No answers No; the focus returns to Create', async () => {
  const page = await newPage();
  await createByKeyboard(page, 'escape me');
  const other = await newPage();
  await createByKeyboard(other, 'escape me');
  const dialog = other.getByRole('alertdialog');
  await dialog.waitFor();
  await other.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  await settled(other);
  // No: nothing joined.
  assert.equal(await field(other, 'edRoomAddress').inputValue(), '');
  assert.equal(await other.locator('[data-name="ChatRoom"] iframe').count(), 0);
  assert.equal(await focused(other), 'Create');
  // The answer went: the next Create asks again, and Enter on Yes joins.
  await other.keyboard.press('Enter');
  await settled(other);
  await other.getByRole('alertdialog').waitFor();
  await other.keyboard.press('Enter');
  await settled(other);
  assert.equal(await field(other, 'edRoomAddress').inputValue(), 'https://meet.jit.si/ESCAPE+ME');
  assert.equal(await focused(other), 'Create');
  await page.close();
  await other.close();
});

test('Escape on a message box with one button closes it; the focus returns to the control that had it', async () => {
  const page = await newPage();
  await createByKeyboard(page, 'here');
  // Yes joins a room of the list the page shows, which holds the new room from the next tick on.
  await page.locator('[data-name="lsRoomList"] [role="option"]', { hasText: 'HERE' }).waitFor({ timeout: 60000 });
  await createByKeyboard(page, 'here');      // exists: Yes, then the room you are in
  await page.keyboard.press('Enter');        // Yes
  await settled(page);
  const box = page.getByRole('alertdialog');
  await box.waitFor();
  assert.equal(await box.locator('.t-dialog-text').textContent(), 'HERE-HERE');
  assert.equal(await focused(page), 'OK');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'OK');
  await page.keyboard.press('Escape');
  await box.waitFor({ state: 'detached' });
  assert.equal(await focused(page), 'Create');
  await page.close();
});

test('a focus the server asks for while a dialog is open waits until the dialog closes', async () => {
  const page = await newPage();
  await createByKeyboard(page, 'twice');
  await createByKeyboard(page, 'twice');
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor();
  // A blank Create, sent while the dialog is open, answers with a toast and the focus for the field.
  await page.evaluate(() => {
    const input = document.querySelector('input[data-name="edRoom"]');
    input.value = '';
    input.dispatchEvent(new Event('input'));
    document.querySelector('button[data-name="Create"]').click();
  });
  await settled(page);
  assert.ok((await page.getByRole('status').allInnerTexts()).includes('Define a room name'));
  assert.equal(await focused(page), 'Yes');
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  assert.equal(await focused(page), 'edRoom');
  await page.close();
});

// The server refuses the next Create (its body unreadable), which the page reports in a dialog.
async function refuseNextCreate(page) {
  let refused = false;
  await page.route('**/event?*', (route) => {
    if (refused || JSON.parse(route.request().postData()).control !== 'Create') return route.continue();
    refused = true;
    return route.continue({ postData: '{"session":' });
  });
}

for (const key of ['Enter', 'Escape']) {
  test(`a refusal's dialog starts on OK, and ${key} keeps the page`, async () => {
    const page = await newPage();
    await page.evaluate(() => { window.samePage = true; });
    await refuseNextCreate(page);
    await createByKeyboard(page, 'refused ' + key);
    const dialog = page.getByRole('alertdialog');
    await dialog.waitFor();
    assert.match(await dialog.innerText(), /could not take your last action/);
    assert.equal(await focused(page), 'OK');
    await page.keyboard.press(key);
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => window.samePage), true);
    assert.equal(await focused(page), 'Create');
    await page.close();
  });
}

test('a press on a dialog\'s backdrop or on its text leaves the focus in the dialog', async () => {
  const page = await newPage();
  await createByKeyboard(page, 'backdrop');
  await createByKeyboard(page, 'backdrop');   // exists: Yes / No
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor();
  const inDialog = () => page.evaluate(() => document.querySelector('[role="alertdialog"]').contains(document.activeElement));
  const box = await dialog.boundingBox();
  const viewport = page.viewportSize();
  // Each corner of the window, then the dialog's title and text.
  const spots = [[2, 2], [viewport.width - 3, 2], [2, viewport.height - 3], [viewport.width - 3, viewport.height - 3],
    [box.x + 4, box.y + 4], [box.x + box.width / 2, box.y + box.height / 2 - 10]];
  for (const [x, y] of spots) {
    await page.mouse.click(x, y);
    assert.ok(await inDialog(), `pressed at ${x}, ${y}: the focus is on ${await page.evaluate(() => document.activeElement.outerHTML.slice(0, 60))}`);
  }
  // The keyboard still answers it, from wherever the focus is in it.
  await page.keyboard.press('Tab');
  assert.ok(['Yes', 'No'].includes(await focused(page)));
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  assert.equal(await focused(page), 'Create');
  await page.close();
});
