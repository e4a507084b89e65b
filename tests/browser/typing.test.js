// Typing into the upper-cased room name field as a person does: key by key, pasting, deleting and
// typing over a selection, with characters whose upper case is longer than themselves.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { serverAndBrowser, settled } = require('./harness');

let page;
serverAndBrowser({}, async (env) => { page = await env.browser.newPage(env.server); });

const room = () => page.locator('input[data-name="edRoom"]');

// One key press per character, as a person types.
async function type(text) {
  for (const ch of text) await page.keyboard.type(ch);
}

async function paste(text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.keyboard.press('Control+V');
}

async function press(key, times = 1) {
  for (let i = 0; i < times; ++i) await page.keyboard.press(key);
}

// Each case starts from an empty field; `caret` is where the next typed character goes.
const CASES = [
  { what: 'ß typed key by key', steps: () => type('straße platz'), value: 'STRASSE PLATZ', caret: 13 },
  { what: 'ligatures typed key by key', steps: () => type('\uFB01sh \uFB02at'), value: 'FISH FLAT', caret: 9 },
  {
    what: 'typed in front of a text',
    steps: async () => { await type('platz'); await press('Home'); await type('straße '); },
    value: 'STRASSE PLATZ', caret: 8,
  },
  {
    what: 'pasted in front of a text',
    steps: async () => { await type('platz'); await press('Home'); await paste('straße \uFB01 '); },
    value: 'STRASSE FI PLATZ', caret: 11,
  },
  {
    what: 'typed after a deletion in the middle',
    steps: async () => { await type('strasse'); await press('ArrowLeft', 3); await press('Backspace'); await type('ßx'); },
    value: 'STRSSXSSE', caret: 6,
  },
  {
    what: 'typed after a forward deletion',
    steps: async () => { await type('grüße'); await press('Home'); await press('Delete', 2); await type('ßa'); },
    value: 'SSAÜSSE', caret: 3,
  },
  {
    what: 'typed over a selection',
    steps: async () => { await type('strasse platz'); await press('Home'); await press('Shift+ArrowRight', 7); await type('ßx'); },
    value: 'SSX PLATZ', caret: 3,
  },
  {
    what: 'pasted over a selection',
    steps: async () => { await type('ab platz'); await press('Home'); await press('Shift+ArrowRight', 2); await paste('\uFB03ß'); await type('e'); },
    value: 'FFISSE PLATZ', caret: 6,
  },
];

for (const c of CASES) {
  test(`the caret stays after what was typed: ${c.what}`, async () => {
    await room().fill('');
    await room().focus();
    await c.steps();
    const [value, start, end] = await room().evaluate((input) => [input.value, input.selectionStart, input.selectionEnd]);
    assert.deepEqual({ value, start, end }, { value: c.value, start: c.caret, end: c.caret });
  });
}

test('a name typed with ß is the name the room is made under', async () => {
  await room().fill('');
  await room().focus();
  await type('straße platz');
  await page.locator('button[data-name="Create"]').click();
  await settled(page);
  assert.equal(await page.locator('input[data-name="edRoomAddress"]').inputValue(), 'https://meet.jit.si/STRASSE+PLATZ');
});

test('a pasted name that upper-cases beyond the maximum is cut before a whole character, and Create makes it', async () => {
  const pasted = 'ß' + 'x'.repeat(97) + '\u{1F600}';   // 100 code units: the field takes all of it
  const name = 'SS' + 'X'.repeat(97);                  // the emoji's pair no longer fits whole
  await room().fill('');
  await room().focus();
  await paste(pasted);
  assert.equal(await room().inputValue(), name);
  await page.locator('button[data-name="Create"]').click();
  await settled(page);
  assert.equal(await page.getByRole('alertdialog').count(), 0);
  assert.equal(await page.locator('input[data-name="edRoomAddress"]').inputValue(), 'https://meet.jit.si/' + name);
  await page.locator('[data-name="lsRoomList"] [role="option"]', { hasText: name }).waitFor({ timeout: 60000 });
  assert.deepEqual(await page.locator('[data-name="lsRoomList"] [role="option"]').allInnerTexts(), ['STRASSE PLATZ', name]);
});
