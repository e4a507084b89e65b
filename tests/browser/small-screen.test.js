// Windows smaller than the form's design size (a phone, a laptop at 200 % zoom) scroll to every
// control; at and above the design size the layout is the one it always was.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, serverAndBrowser, settled } = require('./harness');

const DESIGN = { width: 810, height: 572 };
const env = serverAndBrowser({ viewport: DESIGN });

// Every shown control's box on the page, by name: x, y, width, height in CSS pixels.
function boxes(page) {
  return page.evaluate(() => {
    const out = {};
    for (const e of document.querySelectorAll('.t-ctl[data-name], .t-ctl > [data-name]')) {
      const r = e.getBoundingClientRect();
      if (r.width > 0) out[e.dataset.name] = [r.x + scrollX, r.y + scrollY, r.width, r.height];
    }
    return out;
  });
}

// The stored layout at design size: borders of one pixel round the top strip and the room column,
// and its title bar of 24 pixels.
const AT_DESIGN_SIZE = {
  UniSimplePanel1: [0, 0, 810, 49],
  edRoom: [25, 13, 145, 22],
  Create: [176, 12, 75, 25],
  edRoomAddress: [284, 14, 238, 22],
  BtnCopyConferenceaddress: [528, 13, 75, 25],
  UniPanel1: [656, 49, 154, 496],
  lsRoomList: [657, 74, 152, 359],
  UniContainerPanel3: [657, 433, 152, 111],
  ChatRoom: [0, 49, 656, 496],
  UniContainerPanel1: [0, 545, 810, 27],
  UniContainerPanel2: [0, 545, 97, 27],
  btnTelegram: [15, 548, 27, 21],
  btnWebsite: [48, 548, 27, 21],
  Close: [735, 545, 75, 27],
};

// A new window size reaches the page's resize handler before the next frame is drawn.
async function resize(page, viewport) {
  await page.setViewportSize(viewport);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

async function scrollExtent(page) {
  return page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight,
    document.documentElement.clientWidth, document.documentElement.clientHeight]);
}

test('at the design size the layout is the stored one, and nothing scrolls', async () => {
  const page = await env.browser.newPage(env.server);
  const shown = await boxes(page);
  for (const [name, box] of Object.entries(AT_DESIGN_SIZE)) assert.deepEqual(shown[name], box, name);
  const [scrollWidth, scrollHeight, width, height] = await scrollExtent(page);
  assert.deepEqual([scrollWidth, scrollHeight], [width, height]);
  assert.deepEqual([width, height], [DESIGN.width, DESIGN.height]);
  await page.close();
});

// A phone, a 1024 x 768 window at 200 % zoom, a window narrow only, a window short only.
const SMALL = [
  { viewport: { width: 390, height: 844 }, scale: 3 },
  { viewport: { width: 512, height: 384 }, scale: 2 },
  { viewport: { width: 700, height: 900 }, scale: 1 },
  { viewport: { width: 1200, height: 400 }, scale: 1 },
];

test('a smaller window scrolls to every control, and back at design size the layout is unchanged', async () => {
  const page = await env.browser.newPage(env.server);
  const before = await boxes(page);
  for (const { viewport } of SMALL) {
    await resize(page, viewport);
    const [scrollWidth, scrollHeight] = await scrollExtent(page);
    const shown = await boxes(page);
    for (const [name, [x, y, w, h]] of Object.entries(shown)) {
      assert.ok(x >= 0 && y >= 0 && x + w <= scrollWidth && y + h <= scrollHeight,
        `${name} ${JSON.stringify([x, y, w, h])} in ${scrollWidth} x ${scrollHeight} at ${JSON.stringify(viewport)}`);
    }
    // The form keeps at least its design size, and the window's full size where that is larger.
    const form = shown.UniSimplePanel1;
    assert.ok(form[2] >= DESIGN.width && shown.UniContainerPanel1[1] + 27 >= DESIGN.height, JSON.stringify(viewport));
  }
  await resize(page, DESIGN);
  assert.deepEqual(await boxes(page), before);
  await page.close();
});

for (const { viewport, scale } of SMALL.slice(0, 2)) {
  test(`at ${viewport.width} x ${viewport.height} the page scrolls to Copy, and Copy copies`, async () => {
    const small = await startBrowser({ viewport, deviceScaleFactor: scale });
    try {
      await small.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: env.server.url.replace(/\/$/, '') });
      const page = await small.newPage(env.server);
      const name = `small ${viewport.width}`;
      await page.locator('input[data-name="edRoom"]').fill(name);
      await page.locator('button[data-name="Create"]').click();
      await settled(page);
      const copy = page.locator('button[data-name="BtnCopyConferenceaddress"]');
      // Scrolled as a person does it, with the wheel, until Copy is in the window.
      const inView = async () => {
        const r = await copy.boundingBox();
        return r.x >= 0 && r.y >= 0 && r.x + r.width <= viewport.width && r.y + r.height <= viewport.height;
      };
      for (let turns = 0; !(await inView()); ++turns) {
        assert.ok(turns < 40, 'the wheel does not bring Copy into the window');
        await page.mouse.move(viewport.width / 2, viewport.height / 2);
        await page.mouse.wheel(100, 0);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
      }
      await copy.click();
      await settled(page);
      const address = `https://meet.jit.si/${name.toUpperCase().replace(' ', '+')}`;
      await page.waitForFunction((expected) => navigator.clipboard.readText().then((t) => t === expected), address);
    } finally {
      await small.close();
    }
  });
}
