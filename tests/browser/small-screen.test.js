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

// The part of the page the user sees, and a box on the page, both in the layout viewport's CSS
// pixels; the box must lie within what is seen.
async function assertSeen(locator, what) {
  const [box, view] = await locator.evaluate((e) => {
    const r = e.getBoundingClientRect();
    const v = window.visualViewport;
    return [[r.left, r.top, r.right, r.bottom], [v.offsetLeft, v.offsetTop, v.offsetLeft + v.width, v.offsetTop + v.height]];
  });
  const inside = box[0] >= view[0] - 0.5 && box[1] >= view[1] - 0.5 && box[2] <= view[2] + 0.5 && box[3] <= view[3] + 0.5;
  assert.ok(inside && box[2] > box[0] && box[3] > box[1], `${what} ${JSON.stringify(box)} outside the visual viewport ${JSON.stringify(view)}`);
}

// Scrolls the page as far as it goes to the right and down, where the old fixed layers fell off.
async function scrollToFarCorner(page) {
  await page.evaluate(() => window.scrollTo(document.documentElement.scrollWidth, document.documentElement.scrollHeight));
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

test('on a phone every layer over the page lies in the part the user sees, and its buttons take a tap', async () => {
  const phone = await startBrowser({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  try {
    const page = await phone.newPage(env.server);
    const room = page.locator('input[data-name="edRoom"]');
    // The page's own buttons are pressed where they are; what is tapped is each layer's buttons,
    // once they are known to be in sight.
    const press = (name) => page.locator(`button[data-name="${name}"]`).dispatchEvent('click');

    // A toast, at the start of the page and scrolled away from it.
    for (const scrolled of [false, true]) {
      if (scrolled) await scrollToFarCorner(page);
      await press('BtnCopyConferenceaddress');
      await settled(page);
      const toast = page.getByRole('status').last();
      await assertSeen(toast, `the toast${scrolled ? ', scrolled' : ''}`);
    }

    // The question about an existing room, scrolled away and answered by a tap on No.
    const name = 'PHONE ' + 'Q'.repeat(40) + Math.random().toString(36).slice(2, 7).toUpperCase();
    await room.fill(name);
    await press('Create');
    await settled(page);
    await scrollToFarCorner(page);
    await press('Create');
    const question = page.getByRole('alertdialog');
    await question.waitFor();
    await assertSeen(question, 'the dialog');
    for (const label of ['Yes', 'No']) await assertSeen(question.getByRole('button', { name: label }), label);
    await question.getByRole('button', { name: 'No' }).tap();
    await question.waitFor({ state: 'detached' });

    // The full-size picture of a long name's QR code, and its close button.
    const picture = page.locator('img[data-name="QrCodeImage"].t-scaled');
    await picture.waitFor();
    // Brought into view first: a tap that scrolls on its own can land while the page still moves.
    await picture.scrollIntoViewIfNeeded();
    await picture.tap();
    const full = page.getByRole('dialog');
    await full.waitFor();
    const close = full.getByRole('button', { name: 'Close' });
    await assertSeen(close, 'the close button of the full-size picture');
    await scrollToFarCorner(page);
    await assertSeen(close, 'the close button, the page scrolled');
    await close.tap();
    await full.waitFor({ state: 'detached' });

    // The connection notice while the requests fail.
    await scrollToFarCorner(page);
    await page.route('**/event?*', (route) => route.abort('connectionreset'));
    const banner = page.locator('.t-connection');
    await banner.waitFor({ timeout: 15000 });
    await assertSeen(banner, 'the connection notice');
    await page.unroute('**/event?*');
    await banner.waitFor({ state: 'detached', timeout: 20000 });
    await settled(page);

    // A lost session's notice, and its Reload.
    await page.route('**/event?*', (route) => {
      const url = new URL(route.request().url());
      url.searchParams.set('session', '0'.repeat(32));
      route.continue({ url: url.href, postData: JSON.stringify({ ...JSON.parse(route.request().postData()), session: '0'.repeat(32) }) });
    });
    const notice = page.getByRole('alertdialog');
    await notice.waitFor({ timeout: 15000 });
    await assertSeen(notice.getByRole('button', { name: 'Reload' }), 'the Reload of the lost session');
    await page.unroute('**/event?*');
    await notice.getByRole('button', { name: 'Reload' }).tap();
    await page.waitForFunction(() => document.documentElement.dataset.ready === '1' && !document.querySelector('.t-notice'));
  } finally {
    await phone.close();
  }
});

test('zoomed in on a phone, a dialog and a toast lie in the part the user sees', async () => {
  const phone = await startBrowser({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  try {
    const page = await phone.newPage(env.server);
    const cdp = await phone.context.newCDPSession(page);
    // A pinch to twice the size, then panned right and down within the page.
    await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 2 });
    await page.waitForFunction(() => window.visualViewport.scale === 2);
    await page.mouse.wheel(150, 300);
    await page.waitForFunction(() => window.visualViewport.offsetLeft + window.scrollX > 0 && window.visualViewport.offsetTop + window.scrollY > 0);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));

    await page.locator('button[data-name="BtnCopyConferenceaddress"]').dispatchEvent('click');
    await settled(page);
    await assertSeen(page.getByRole('status').last(), 'the toast');

    const name = 'ZOOMED ' + Math.random().toString(36).slice(2, 7).toUpperCase();
    await page.locator('input[data-name="edRoom"]').fill(name);
    await page.locator('button[data-name="Create"]').dispatchEvent('click');
    await settled(page);
    await page.locator('button[data-name="Create"]').dispatchEvent('click');
    const question = page.getByRole('alertdialog');
    await question.waitFor();
    await assertSeen(question, 'the dialog');
    for (const label of ['Yes', 'No']) await assertSeen(question.getByRole('button', { name: label }), label);
  } finally {
    await phone.close();
  }
});

// Each button of a layer, zoomed in on a phone: inside the layer's own box, inside the part of the
// page the user sees, and the element found at its centre, where a touch lands. Empty when all hold.
function misplacedButtons(layer) {
  return layer.evaluate((box) => {
    const v = window.visualViewport;
    const view = { left: v.offsetLeft, top: v.offsetTop, right: v.offsetLeft + v.width, bottom: v.offsetTop + v.height };
    const within = (r, outer) => r.left >= outer.left - 0.5 && r.top >= outer.top - 0.5 &&
      r.right <= outer.right + 0.5 && r.bottom <= outer.bottom + 0.5 && r.width > 0 && r.height > 0;
    const outer = box.getBoundingClientRect();
    const faults = [];
    const buttons = [...box.querySelectorAll('button')];
    if (buttons.length === 0) faults.push('no button');
    for (const button of buttons) {
      const r = button.getBoundingClientRect();
      const at = (n) => Math.round(n * 10) / 10;
      const where = `${button.textContent} [${[r.left, r.top, r.right, r.bottom].map(at)}]`;
      if (!within(r, outer)) faults.push(`${where} outside its box [${[outer.left, outer.top, outer.right, outer.bottom].map(at)}]`);
      if (!within(r, view)) faults.push(`${where} outside the visual viewport [${[view.left, view.top, view.right, view.bottom].map(at)}]`);
      const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      if (!hit || !button.contains(hit)) faults.push(`${where} not reached at its centre (${hit ? hit.outerHTML.slice(0, 60) : 'nothing'})`);
    }
    return faults;
  });
}

// A dialog answered from the keyboard, and the page's answer to it in.
async function answerWithEscape(page, layer) {
  await page.keyboard.press('Escape');
  await layer.waitFor({ state: 'detached' });
  await settled(page);
}

// The layers with buttons, each brought up on a page zoomed in; the notice comes last, for it ends
// the page.
const BUTTONED_LAYERS = [
  {
    what: 'the question about an existing room',
    async show(page) {
      const name = 'ZOOM ' + Math.random().toString(36).slice(2, 9).toUpperCase();
      await page.locator('input[data-name="edRoom"]').fill(name);
      await page.locator('button[data-name="Create"]').dispatchEvent('click');
      await settled(page);
      await page.locator('button[data-name="Create"]').dispatchEvent('click');
      const question = page.getByRole('alertdialog').filter({ hasText: 'Room already exists' });
      await question.waitFor();
      return question;
    },
    dismiss: answerWithEscape,
  },
  {
    what: 'the dialog after a refused event',
    async show(page) {
      // The server takes the event's place from its address and refuses its body.
      await page.route('**/event?*', (route) => route.continue({ postData: '{"session":' }), { times: 1 });
      await page.locator('button[data-name="BtnCopyConferenceaddress"]').dispatchEvent('click');
      const refused = page.getByRole('alertdialog').filter({ hasText: 'could not take your last action' });
      await refused.waitFor();
      return refused;
    },
    dismiss: answerWithEscape,
  },
  {
    what: 'the notice of a lost session',
    async show(page) {
      await page.route('**/event?*', (route) => {
        const url = new URL(route.request().url());
        url.searchParams.set('session', '0'.repeat(32));
        route.continue({ url: url.href, postData: JSON.stringify({ ...JSON.parse(route.request().postData()), session: '0'.repeat(32) }) });
      });
      await page.locator('button[data-name="BtnCopyConferenceaddress"]').dispatchEvent('click');
      const notice = page.locator('.t-notice');
      await notice.waitFor();
      return notice;
    },
    async dismiss() {},
  },
];

// Zoomed in far enough, the notice's one row and the dialogs' row of buttons were wider than the
// part of the page the user sees: a Reload off the screen, buttons cut at both sides.
test('zoomed in on a phone, each button of the notice and the dialogs lies in its box and in sight, and takes a touch', async () => {
  const PHONES = [
    { viewport: { width: 320, height: 568 }, deviceScaleFactor: 2 },
    { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
  ];
  const ZOOMS = [1, 1.5, 2, 3];
  const faults = [];
  for (const { viewport, deviceScaleFactor } of PHONES) {
    const phone = await startBrowser({ viewport, deviceScaleFactor, isMobile: true, hasTouch: true });
    try {
      for (const zoom of ZOOMS) {
        const page = await phone.newPage(env.server);
        const cdp = await phone.context.newCDPSession(page);
        await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: zoom });
        await page.waitForFunction((scale) => Math.abs(window.visualViewport.scale - scale) < 1e-3, zoom);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
        for (const layer of BUTTONED_LAYERS) {
          const shown = await layer.show(page);
          for (const fault of await misplacedButtons(shown)) {
            faults.push(`${viewport.width} x ${viewport.height} at x${zoom}, ${layer.what}: ${fault}`);
          }
          await layer.dismiss(page, shown);
        }
        await page.close();
      }
    } finally {
      await phone.close();
    }
  }
  assert.deepEqual(faults, []);
});
