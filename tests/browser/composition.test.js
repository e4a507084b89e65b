// Text that an input method composes (Japanese romaji, Chinese pinyin) and text typed while an
// answer is on its way: the room name field ends up with what the user meant, and Create makes that
// room. The compositions go through the browser's own IME path, driven over the DevTools protocol.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { serverAndBrowser, settled } = require('./harness');

const env = serverAndBrowser();

const room = (page) => page.locator('input[data-name="edRoom"]');
const address = (page) => page.locator('input[data-name="edRoomAddress"]');
const isTick = (request) => JSON.parse(request.postData() || '{}').control === 'UniTimer1';

// An input method at work in the focused field: each step is the composition as the IME shows it,
// the last one what it commits. `pause(i)`, if given, is awaited after step i.
async function compose(cdp, steps, pause = async () => {}) {
  for (let i = 0; i < steps.length - 1; ++i) {
    await cdp.send('Input.imeSetComposition', { text: steps[i], selectionStart: steps[i].length, selectionEnd: steps[i].length });
    await pause(i);
  }
  await cdp.send('Input.insertText', { text: steps[steps.length - 1] });
}

async function newPage() {
  const page = await env.browser.newPage(env.server);
  const cdp = await env.browser.context.newCDPSession(page);
  return { page, cdp };
}

const unique = () => Math.random().toString(36).slice(2, 7).toUpperCase();

// The next tick of the room list, answered.
const nextTick = (page) => page.waitForResponse((r) => r.url().includes('/event?') && isTick(r.request()), { timeout: 20000 });

// The IME's steps for a word, as a user sees them while typing. before: text in the field first,
// typed key by key; caret: where in it the composition starts (its end if not given); after: typed
// once the composition ends; tickAfter: a tick of the list is answered after that step.
const COMPOSITIONS = [
  { what: 'romaji to kanji', steps: ['k', 'か', 'かi', 'かい', 'かいg', 'かいぎ', '会議'], expected: '会議' },
  { what: 'full-width romaji', steps: ['ｋ', 'か', 'かい', 'かいｇ', 'かいぎ', '会議'], expected: '会議' },
  { what: 'pinyin', steps: ['h', 'hu', 'hui', 'hui y', 'hui yi', '会议'], expected: '会议' },
  { what: 'in the middle of a text', before: 'team  one', caret: 5, steps: ['k', 'か', 'かい', 'かいぎ', '会議'], expected: 'TEAM 会議 ONE' },
  { what: 'followed by plain typing', after: 'room', steps: ['k', 'か', 'かi', 'かい', 'かいg', 'かいぎ', '会議'], expected: '会議ROOM' },
  { what: 'across a tick, after typed text', before: 'team ', tickAfter: 2, steps: ['k', 'か', 'かi', 'かい', 'かいぎ', '会議'], expected: 'TEAM 会議' },
];

for (const c of COMPOSITIONS) {
  test(`a composed name is the IME's until it ends, and Create makes it: ${c.what}`, async () => {
    const { page, cdp } = await newPage();
    const before = c.before || '';
    await room(page).focus();
    await page.keyboard.type(before);
    const caret = c.caret === undefined ? before.length : c.caret;
    await room(page).evaluate((input, at) => input.setSelectionRange(at, at), caret);
    const seen = [];
    await page.exposeFunction('seenDuringComposition', (value) => { seen.push(value); });
    await room(page).evaluate((input) => input.addEventListener('input', (ev) => {
      if (ev.isComposing) window.seenDuringComposition(input.value);
    }));
    let tick = null;
    await compose(cdp, c.steps, async (i) => {
      if (i === c.tickAfter - 1) tick = nextTick(page);
      if (i === c.tickAfter) await tick;
    });
    if (c.after) await page.keyboard.type(c.after);
    const [value, start, end] = await room(page).evaluate((input) => [input.value, input.selectionStart, input.selectionEnd]);
    const committedEnd = caret + c.steps[c.steps.length - 1].length + (c.after || '').length;
    assert.deepEqual({ value, start, end }, { value: c.expected, start: committedEnd, end: committedEnd });
    // While composing, the field showed each of the IME's texts as it is, nothing upper-cased.
    for (const step of c.steps.slice(0, -1)) {
      assert.ok(seen.some((shown) => shown.includes(step)), `the IME's ${step} among ${JSON.stringify(seen)}`);
    }
    // The name typed is the room made (a tag keeps the name new on this server).
    const tag = unique();
    await page.keyboard.press('End');
    await page.keyboard.type(' ' + tag.toLowerCase());
    await page.locator('button[data-name="Create"]').click();
    await settled(page);
    const name = c.expected + ' ' + tag;
    assert.equal(await room(page).inputValue(), name);
    assert.equal(await address(page).inputValue(), 'https://meet.jit.si/' + encodeURIComponent(name).replace(/%20/g, '+'));
    await page.close();
  });
}

// Holds the answer to the next event that carries the room name field's text until `release()`.
// held: settles once that answer is in and waiting. The events after it wait at the door until
// `resume()`, so that no later tick changes the field before the test has looked at it; applied:
// settles once the held answer has been applied (the page is idle, or its next event is at the door).
async function holdNextNameAnswer(page) {
  let release, resume, isHeld, knocked;
  const gate = new Promise((resolve) => { release = resolve; });
  const door = new Promise((resolve) => { resume = resolve; });
  const held = new Promise((resolve) => { isHeld = resolve; });
  const atDoor = new Promise((resolve) => { knocked = resolve; });
  let seen = false;
  await page.route('**/event?*', async (route) => {
    const body = JSON.parse(route.request().postData());
    if (seen) { knocked(); await door; return route.continue(); }
    if (!('edRoom' in body.values)) return route.continue();
    seen = true;
    const response = await route.fetch();
    const answer = { status: response.status(), contentType: response.headers()['content-type'], body: await response.body() };
    isHeld();
    await gate;
    await route.fulfill(answer);
  });
  return {
    held,
    release: () => release(),
    applied: () => Promise.race([settled(page), atDoor]),
    resume: () => resume(),
  };
}

// What the user does while the answer to the event that carried the first text is on its way.
// shown: the field once that answer is in; made: the room Create then makes, in the server's form
// (which drops control characters such as a tab).
const WHILE_ANSWERING = [
  { what: 'typed on after a pasted name', paste: 'team\tone ', then: async (page) => { await page.keyboard.type('meeting'); },
    shown: 'TEAM\tONE MEETING', caret: 16, made: 'TEAMONE MEETING' },
  { what: 'typed in front of it', paste: 'b\tc', then: async (page) => { await page.keyboard.press('Home'); await page.keyboard.type('a'); },
    shown: 'AB\tC', caret: 1, made: 'ABC' },
];

for (const c of WHILE_ANSWERING) {
  test(`an answer never takes away what was typed after its event: ${c.what}`, async () => {
    const { page } = await newPage();
    const tag = unique();
    await page.evaluate((t) => navigator.clipboard.writeText(t), c.paste);
    const answer = await holdNextNameAnswer(page);
    await room(page).focus();
    await page.keyboard.press('Control+V');
    // The next tick carries the pasted text; its answer waits while the user goes on typing.
    await answer.held;
    await c.then(page);
    answer.release();
    await answer.applied();
    const [value, start] = await room(page).evaluate((input) => [input.value, input.selectionStart]);
    assert.deepEqual({ value, start }, { value: c.shown, start: c.caret });
    answer.resume();
    await settled(page);
    // The newer text goes with the next event, Create, and comes back in the server's form.
    await room(page).press('End');
    await page.keyboard.type(' ' + tag);
    await page.locator('button[data-name="Create"]').click();
    await settled(page);
    const name = c.made + ' ' + tag;
    assert.equal(await room(page).inputValue(), name);
    assert.equal(await address(page).inputValue(), 'https://meet.jit.si/' + name.replace(/ /g, '+'));
    await page.close();
  });
}
